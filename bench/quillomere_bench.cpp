// Micro-benchmarks of the parts that a session spends its time in: loading the bank,
// finding registration numbers, reading replies and one whole quiz.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bank_file.hpp"
#include "bank_generator.hpp"
#include "floor.hpp"
#include "quiz_run.hpp"
#include "terminal.hpp"
#include "text.hpp"

namespace {

using quillomere::BankReading;

// One generated bank file per size, written on first use and removed at exit.
class BankFiles {
 public:
  ~BankFiles() {
    std::error_code ignored;
    for (const auto& [count, path] : paths_) std::filesystem::remove(path, ignored);
  }

  const std::filesystem::path& path(std::size_t count) {
    auto found = paths_.find(count);
    if (found != paths_.end()) return found->second;
    std::string name = (std::filesystem::temp_directory_path() / "quillomere-bench-XXXXXX").string();
    const int fd = ::mkstemp(name.data());
    if (fd < 0) throw std::runtime_error("cannot make a temporary file");
    ::close(fd);
    std::ofstream(name, std::ios::binary) << quillomere::bench::generated_bank(count);
    return paths_.emplace(count, name).first->second;
  }

 private:
  std::map<std::size_t, std::filesystem::path> paths_;
};

BankFiles& bank_files() {
  static BankFiles files;
  return files;
}

BankReading loaded_bank(std::size_t count) {
  BankReading reading = quillomere::read_bank_file(bank_files().path(count));
  if (reading.status != BankReading::Status::loaded || reading.bank.questions.size() != count) {
    throw std::runtime_error("the generated bank did not load");
  }
  return reading;
}

long minor_faults() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Fresh memory is dear on some machines, so the page faults are counted beside the time.
void BM_ReadBankFile(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const std::filesystem::path& path = bank_files().path(count);
  const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
  const long faults_before = minor_faults();
  for (auto _ : state) {
    BankReading reading = quillomere::read_bank_file(path);
    if (reading.bank.questions.size() != count) state.SkipWithError("the bank did not load");
    benchmark::DoNotOptimize(reading);
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["faults"] =
      benchmark::Counter(static_cast<double>(minor_faults() - faults_before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ReadBankFile)->Arg(12)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// The floor of a cycle: the file read, parsed and built into records the plainest way,
// and dropped, in a process kept warm by the runs before.
void BM_Floor(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const std::filesystem::path& path = bank_files().path(count);
  const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
  for (auto _ : state) {
    const auto bank = quillomere::bench::floor_read(path);
    if (!bank || bank->questions.size() != count) state.SkipWithError("the bank did not load");
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_Floor)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// What the program does with its bank in every cycle after the first: read and check the
// whole file as the quiz reads it, build the records, drop them.
void BM_LaterCycle(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const std::filesystem::path& path = bank_files().path(count);
  const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
  benchmark::DoNotOptimize(quillomere::read_bank_file(path, quillomere::QUIZ_LIMITS));
  const long faults_before = minor_faults();
  for (auto _ : state) {
    const BankReading reading = quillomere::read_bank_file(path, quillomere::QUIZ_LIMITS);
    if (reading.bank.questions.size() != count) state.SkipWithError("the bank did not load");
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["faults"] =
      benchmark::Counter(static_cast<double>(minor_faults() - faults_before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LaterCycle)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The registration numbers of a continue-mode quiz over the last five questions, the
// farthest that the search has to go.
void BM_RegistrationNumber(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const BankReading reading = loaded_bank(count);
  const std::span<const quillomere::Question> all(reading.bank.questions);
  for (auto _ : state) {
    for (std::size_t position = count - 5; position < count; ++position) {
      benchmark::DoNotOptimize(quillomere::registration_number(position, all));
    }
  }
  state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(BM_RegistrationNumber)->Arg(12)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

struct Reply {
  const char* label;
  std::string_view text;
};
constexpr Reply REPLIES[] = {
    {"plain", "3"},
    {"spaces", "  2 \t"},
    {"full-width", "\uFF14"},
    {"ideographic-space", "\u3000\uFF11\u3000"},
    {"underscores", "+0_0_1"},
    {"long-digits", "123456789012345678901234567890"},
    {"word", "three"},
    {"invalid-utf8",
     "\xFF\xFE"
     "1"},
};

void BM_ReadChoice(benchmark::State& state) {
  const Reply& reply = REPLIES[state.range(0)];
  state.SetLabel(reply.label);
  for (auto _ : state) benchmark::DoNotOptimize(quillomere::read_choice(reply.text, 4));
}
BENCHMARK(BM_ReadChoice)->DenseRange(0, static_cast<int>(std::size(REPLIES)) - 1);

constexpr std::size_t FIRST_FIVE[] = {0, 1, 2, 3, 4};

// One continue-mode quiz of five with scripted replies, everything in memory.
void BM_RunQuiz(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const BankReading reading = loaded_bank(count);
  const std::span<const quillomere::Question> all(reading.bank.questions);
  quillomere::RandomEngine engine(20'260'101);
  for (auto _ : state) {
    std::istringstream in("1\n\uFF12\n 3 \nx\n4\n");
    std::ostringstream out;
    quillomere::Console console{in, out};
    benchmark::DoNotOptimize(quillomere::run_quiz(FIRST_FIVE, all, console, engine));
    benchmark::DoNotOptimize(out.str().size());
  }
}
BENCHMARK(BM_RunQuiz)->Arg(12)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// The same quiz printed to a terminal of the given width, every line laid out for it.
void BM_RunQuizOnTerminal(benchmark::State& state) {
  const BankReading reading = loaded_bank(12);
  const std::span<const quillomere::Question> all(reading.bank.questions);
  quillomere::RandomEngine engine(20'260'101);
  quillomere::Terminal terminal;
  terminal.columns = [columns = static_cast<std::size_t>(state.range(0))] { return columns; };
  for (auto _ : state) {
    std::istringstream in("1\n\uFF12\n 3 \nx\n4\n");
    std::ostringstream out;
    quillomere::Console console{in, out, &terminal};
    benchmark::DoNotOptimize(quillomere::run_quiz(FIRST_FIVE, all, console, engine));
    benchmark::DoNotOptimize(out.str().size());
  }
}
BENCHMARK(BM_RunQuizOnTerminal)->Arg(80)->Arg(40)->Unit(benchmark::kMicrosecond);

}  // namespace
