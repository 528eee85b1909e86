// Micro-benchmarks of the parts that a session spends its time in: loading the bank,
// finding registration numbers, reading replies and one whole quiz.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <simdjson.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bank_file.hpp"
#include "file_io.hpp"
#include "quiz_run.hpp"
#include "terminal.hpp"
#include "text.hpp"

namespace {

using quillomere::BankReading;

// Question-sized pieces, as in bench/make_bank.py: a sentence of about 100 characters,
// four short options and a Japanese explanation of about 40 characters.
constexpr const char* SUBJECTS[] = {"The marketing department", "Ms. Tanaka", "Our regional manager", "The new intern",
                                    "The board of directors",   "Mr. Alvarez"};
constexpr const char* CLAUSES[] = {"before the end of the quarter", "according to the revised schedule",
                                   "once the budget is approved", "in time for the product launch"};
struct Frame {
  const char* before_blank;
  const char* after_blank;
  const char* options[4];
  const char* explanation;
};
constexpr Frame FRAMES[] = {
    {"reviewed the proposal for order",
     "",
     {"careful", "carefully", "care", "caring"},
     "動詞 reviewed を修飾するので、副詞の carefully（注意深く）が正解です。"},
    {"sent the report for Room",
     "Friday",
     {"by", "until", "since", "during"},
     "期限を表す「～までに」は by です。until は動作の継続を表します。"},
    {"will post the results for flight",
     "",
     {"short", "shortly", "shorten", "shorts"},
     "動詞句を修飾するのは副詞なので、shortly（まもなく）が入ります。"},
};

std::string json_string(std::string_view text) { return '"' + std::string(text) + '"'; }

std::string generated_bank(std::size_t count) {
  std::mt19937 engine(static_cast<std::mt19937::result_type>(count));
  auto pick = [&engine](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(engine); };
  std::string bank = "[\n";
  for (std::size_t i = 0; i < count; ++i) {
    const Frame& frame = FRAMES[pick(std::size(FRAMES))];
    std::string text = std::string(SUBJECTS[pick(std::size(SUBJECTS))]) + ' ' + frame.before_blank + ' ' +
                       std::to_string(100 + pick(9900)) + " -------" +
                       (*frame.after_blank ? std::string(" ") + frame.after_blank : std::string()) + ' ' +
                       CLAUSES[pick(std::size(CLAUSES))] + '.';
    bank += "{\"text\":" + json_string(text) + ",\"options\":[";
    for (std::size_t k = 0; k < 4; ++k) bank += (k ? "," : "") + json_string(frame.options[k]);
    bank += "],\"answer\":" + json_string(frame.options[1]) + ",\"explanation\":" + json_string(frame.explanation) +
            (i + 1 < count ? "},\n" : "}\n");
  }
  return bank + "]\n";
}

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
    std::ofstream(name, std::ios::binary) << generated_bank(count);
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

// The practical floor of a cycle: the file read into a buffer kept warm from the cycle
// before, and every string of it walked with a warm On Demand parser, building nothing.
void BM_Floor(benchmark::State& state) {
  namespace ondemand = simdjson::ondemand;
  const std::filesystem::path& path = bank_files().path(static_cast<std::size_t>(state.range(0)));
  const auto bytes = static_cast<std::size_t>(std::filesystem::file_size(path));
  std::vector<char> buffer(bytes + simdjson::SIMDJSON_PADDING);
  ondemand::parser parser;
  std::size_t strings = 0;
  for (auto _ : state) {
    const quillomere::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    for (std::size_t filled = 0; filled < bytes;) {
      const ssize_t got = ::read(fd.get(), buffer.data() + filled, bytes - filled);
      if (got <= 0) state.SkipWithError("cannot read the bank");
      if (got <= 0) break;
      filled += static_cast<std::size_t>(got);
    }
    ondemand::document document = parser.iterate(buffer.data(), bytes, buffer.size());
    for (ondemand::object entry : document.get_array()) {
      for (ondemand::field field : entry) {
        benchmark::DoNotOptimize(field.key().raw());
        ondemand::value value = field.value();
        if (value.type() == ondemand::json_type::array) {
          for (ondemand::value option : value.get_array()) benchmark::DoNotOptimize(option.raw_json_token());
        } else {
          benchmark::DoNotOptimize(value.raw_json_token());
        }
        ++strings;
      }
    }
  }
  benchmark::DoNotOptimize(strings);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_Floor)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// What the program does with its bank in every cycle after the first: read and check the
// whole file with the reader that the main loop keeps, build the records, drop them.
void BM_LaterCycle(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const std::filesystem::path& path = bank_files().path(count);
  const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
  quillomere::BankReader reader(quillomere::QUIZ_LIMITS);
  benchmark::DoNotOptimize(reader.read_file(path));
  const long faults_before = minor_faults();
  for (auto _ : state) {
    const BankReading reading = reader.read_file(path);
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
  const auto quiz = all.last(5);
  for (auto _ : state) {
    for (const quillomere::Question& question : quiz) {
      benchmark::DoNotOptimize(quillomere::registration_number(question, all));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(quiz.size()));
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
    benchmark::DoNotOptimize(quillomere::run_quiz(all.first(5), all, console, engine));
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
    benchmark::DoNotOptimize(quillomere::run_quiz(all.first(5), all, console, engine));
    benchmark::DoNotOptimize(out.str().size());
  }
}
BENCHMARK(BM_RunQuizOnTerminal)->Arg(80)->Arg(40)->Unit(benchmark::kMicrosecond);

}  // namespace
