// The question bank file and the progress file that holds the continue-mode position.
#pragma once

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

#include "file_io.hpp"

namespace quillomere {

inline constexpr std::string_view DATA_FOLDER = "Quillomere";
inline const std::filesystem::path LAST_INDEX_FILE = std::filesystem::path(DATA_FOLDER) / "last_index.json";

// One entry of the bank. Its texts view the storage of the QuestionBank it was read
// into (or any storage that outlives it); so does its list of options while it has the
// bank's allocator (a copy has the default one). Two records are equal when all their
// members are: the four fields and every further member, in any order.
struct Question {
  std::string_view text;
  std::pmr::vector<std::string_view> options;
  std::string_view answer;
  std::string_view explanation;
  // Canonical encoding of the members beyond the four, empty when there are none.
  std::string other_members;

  bool operator==(const Question&) const = default;
};

// The questions of one reading and the storage they live in. Move-only, and the
// questions always go before the storage they were read into, also when a bank is
// replaced by another.
struct QuestionBank {
  QuestionBank() = default;
  QuestionBank(const QuestionBank&) = delete;
  QuestionBank& operator=(const QuestionBank&) = delete;
  QuestionBank(QuestionBank&& other) noexcept = default;
  QuestionBank& operator=(QuestionBank&& other) noexcept {
    questions = std::move(other.questions);
    storage = std::move(other.storage);
    return *this;
  }
  ~QuestionBank() = default;

  // Owns the text that the questions view and the memory of their lists of options;
  // declared first, so that it goes last.
  std::shared_ptr<const void> storage;
  std::vector<Question> questions;
};

class BankReader;

// Reads `filename` from the resource folder with `reader`, or with storage of its own;
// on failure prints the reason to `out` and gives back an empty bank.
QuestionBank load_questions_from_package(std::string_view filename, std::ostream& out, BankReader& reader);
QuestionBank load_questions_from_package(std::string_view filename, std::ostream& out);

// Makes DATA_FOLDER when nothing exists under that name: ok, or unwritable when it could not.
FileStatus ensure_data_folder();

// What the progress file gave.
struct SavedPosition {
  // 0 when none can be read or it is not a non-negative whole number.
  std::size_t index = 0;
  // How reading the progress file went.
  FileStatus file = FileStatus::ok;

  // False when a progress file exists that could not be read (no permission, an I/O
  // error, no plain file): a save would replace a position that may still be in it.
  [[nodiscard]] bool replaceable() const { return file != FileStatus::unreadable; }
  bool operator==(const SavedPosition&) const = default;
};

SavedPosition load_last_index();

// Replaces the progress file atomically: ok, or unwritable when the position could not be stored.
FileStatus save_last_index(std::size_t index);

}  // namespace quillomere
