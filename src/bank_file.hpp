// Reading the question bank file: its syntax, its shape and its records, with where in
// the text each entry and each fault lies.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_io.hpp"
#include "json_location.hpp"
#include "question.hpp"

namespace quillomere {

// Something in a well-formed bank file that is not a list of questions.
struct BankProblem {
  std::optional<std::size_t> entry;  // registration number; none for the top-level value
  std::string description;           // Japanese, without the leading mark
};

struct BankReading {
  enum class Status {
    loaded,
    unread,  // the text could not be had: `file` says why
    not_json,
    not_questions,
  };
  Status status = Status::loaded;
  FileStatus file = FileStatus::ok;
  // When loaded, the questions; when not_questions, those entries that are questions
  // (the others are the ones the problems name).
  QuestionBank bank;
  std::vector<BankProblem> problems;           // when not_questions, in file order
  std::optional<TextPosition> error_position;  // when not_json: where reading stopped, if known
  // When loaded or not_questions: where each entry of the array begins, in the text
  // that `text` views; both live as long as `bank.storage`.
  std::vector<std::size_t> entry_offsets;
  std::string_view text;
  // Where the first entry begins that was only checked as JSON, once the problems that a
  // reading keeps ran out; none when every entry was examined.
  std::optional<std::size_t> unexamined_offset;

  // A reading that could not have the text.
  static BankReading unread(FileStatus file) {
    BankReading reading;
    reading.status = Status::unread;
    reading.file = file;
    return reading;
  }
};

// "登録番号 #N の問題": how messages name an entry of the bank.
std::string entry_label(std::size_t entry);

// "#first〜#last": a run of registration numbers, both ends included.
std::string entry_range(std::size_t first, std::size_t last);

// How much a reading keeps of a bank that is not a list of questions. Past the problems
// it keeps, entries are only checked as JSON, so that a file of millions of bad entries
// costs no more memory than a good one.
struct ReadingLimits {
  std::size_t problems = 1000;  // problems kept, in file order
  bool entry_offsets = true;    // where each examined entry begins, for messages that point at it
};

// The quiz shows only the first problem and points at no entry.
inline constexpr ReadingLimits QUIZ_LIMITS{1, false};

// Both read a bank into storage of its own, which the reading's bank keeps, and throw
// std::bad_alloc when the bank is too large for the memory there is.
BankReading read_bank_text(std::string_view json_text, const ReadingLimits& limits = {});
BankReading read_bank_file(const std::filesystem::path& path, const ReadingLimits& limits = {});

}  // namespace quillomere
