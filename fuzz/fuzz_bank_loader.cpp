// Feeds arbitrary bytes to the bank loader and checks what it gives back.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "bank_file.hpp"
#include "fuzz_check.hpp"
#include "json_read.hpp"
#include "quiz_run.hpp"

namespace {

using quillomere::BankReading;
using quillomere::Question;

// Where touch() leaves its sums, so that the reads are not optimised away.
volatile std::size_t touched;

// Reads every byte that a question views, so that AddressSanitizer sees a view that
// outlived or overran its storage.
std::size_t touch(const Question& question) {
  std::size_t sum = 0;
  auto add = [&sum](std::string_view text) {
    for (const char c : text) sum += static_cast<unsigned char>(c);
  };
  add(question.text);
  for (const std::string_view option : question.options) add(option);
  add(question.answer);
  add(question.explanation);
  add(question.other_members);
  return sum;
}

// Entry `index` of a loaded reading as it is written in the text: from where it begins to
// the comma or the closing bracket after it, without the white space before that.
std::string_view written_entry(const BankReading& reading, std::size_t index) {
  const bool last = index + 1 == reading.entry_offsets.size();
  const std::size_t begin = reading.entry_offsets[index];
  const std::size_t end = last ? reading.text.rfind(']') : reading.entry_offsets[index + 1];
  std::string_view entry = reading.text.substr(begin, end - begin);
  const auto drop_white_space = [&entry] {
    while (!entry.empty() && quillomere::json::is_json_white_space(entry.back())) entry.remove_suffix(1);
  };
  drop_white_space();
  if (!last) {
    entry.remove_suffix(1);  // the comma
    drop_white_space();
  }
  return entry;
}

void check_reading(const BankReading& reading) {
  // A text has no file status.
  FUZZ_CHECK(reading.status != BankReading::Status::unread || reading.file == quillomere::FileStatus::too_large);
  switch (reading.status) {
    case BankReading::Status::loaded:
      FUZZ_CHECK(reading.problems.empty() && !reading.error_position);
      break;
    case BankReading::Status::not_json:
      FUZZ_CHECK(reading.problems.empty() && reading.bank.questions.empty());
      break;
    case BankReading::Status::not_questions:
      FUZZ_CHECK(!reading.problems.empty() && !reading.error_position);
      break;
    case BankReading::Status::unread:
      break;
  }
  for (std::size_t i = 1; i < reading.problems.size(); ++i) {
    FUZZ_CHECK(reading.problems[i - 1].entry <= reading.problems[i].entry);
  }
  const std::span<const Question> all(reading.bank.questions);
  for (const Question& question : all) touched = touch(question);
  if (reading.status != BankReading::Status::loaded) return;
  // An entry written again byte for byte is the same question, so it shows the number of
  // the first entry written so, or of one before that is equal by value.
  FUZZ_CHECK(reading.entry_offsets.size() == all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    std::size_t first_written = i;
    for (std::size_t j = 0; j < i; ++j) {
      if (written_entry(reading, j) == written_entry(reading, i)) {
        first_written = j;
        break;
      }
    }
    FUZZ_CHECK(quillomere::registration_number(i, all) <= first_written);
  }
}

bool same_problems(const BankReading& a, const BankReading& b) {
  if (a.problems.size() != b.problems.size()) return false;
  for (std::size_t i = 0; i < a.problems.size(); ++i) {
    if (a.problems[i].entry != b.problems[i].entry || a.problems[i].description != b.problems[i].description) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Reading the same text again, while the first reading is alive, must give the same:
  // no reading may depend on or disturb another.
  const BankReading first = quillomere::read_bank_text(text);
  check_reading(first);
  const BankReading second = quillomere::read_bank_text(text);
  FUZZ_CHECK(first.status == second.status && first.error_position == second.error_position);
  FUZZ_CHECK(first.bank.questions == second.bank.questions && same_problems(first, second));
  return 0;
}
