// The question bank file and the progress file that holds the continue-mode position.
#pragma once

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillomere {

inline constexpr std::string_view DATA_FOLDER = "Quillomere";
inline const std::filesystem::path LAST_INDEX_FILE = std::filesystem::path(DATA_FOLDER) / "last_index.json";

// One entry of the bank. Its texts view the storage of the QuestionBank it was read
// into (or any storage that outlives it). Two records are equal when all their
// members are: the four fields and every further member, in any order.
struct Question {
  std::string_view text;
  std::vector<std::string_view> options;
  std::string_view answer;
  std::string_view explanation;
  // Canonical encoding of the members beyond the four, empty when there are none.
  std::string other_members;

  bool operator==(const Question&) const = default;
};

struct QuestionBank {
  std::vector<Question> questions;
  // Owns the text that the questions view.
  std::shared_ptr<const void> storage;
};

// Something in a well-formed bank file that is not a list of questions.
struct BankProblem {
  std::optional<std::size_t> entry;  // registration number; none for the top-level value
  std::string description;           // Japanese, without the leading mark
};

// A place in a text file, both counted from 1; the column counts characters.
struct TextPosition {
  std::size_t line = 1;
  std::size_t column = 1;
  bool operator==(const TextPosition&) const = default;
};

// "登録番号 #N の問題": how messages name an entry of the bank.
std::string entry_label(std::size_t entry);

// The place of a byte offset in a text.
TextPosition position_in(std::string_view text, std::size_t offset);

struct BankReading {
  enum class Status { loaded, missing, unreadable, too_large, not_json, not_questions };
  Status status = Status::loaded;
  // When loaded, the questions; when not_questions, those entries that are questions
  // (the others are the ones the problems name).
  QuestionBank bank;
  std::vector<BankProblem> problems;           // when not_questions, in file order
  std::optional<TextPosition> error_position;  // when not_json: where reading stopped, if known
  // When loaded or not_questions: where each entry of the array begins, in the text
  // that `text` views; both live as long as `bank.storage`.
  std::vector<std::size_t> entry_offsets;
  std::string_view text;
};

// Reads a bank from JSON text or from a file, checking its syntax and its shape.
BankReading read_bank_text(std::string_view json_text);
BankReading read_bank_file(const std::filesystem::path& path);

// Reads `filename` from the resource folder; on failure prints the reason to `out`
// and gives back an empty bank.
QuestionBank load_questions_from_package(std::string_view filename, std::ostream& out);

// Makes DATA_FOLDER when nothing exists under that name; false when it could not.
bool ensure_data_folder();

// The saved position held by progress-file text; nothing when it holds none that is a
// non-negative whole number of the position type.
std::optional<std::size_t> read_saved_position(std::string_view json_text);

// What the progress file gave.
struct SavedPosition {
  // 0 when none can be read or it is not a non-negative whole number.
  std::size_t index = 0;
  // False when a progress file exists that could not be read (no permission, an I/O
  // error, no plain file): a save would replace a position that may still be in it.
  bool replaceable = true;
  bool operator==(const SavedPosition&) const = default;
};

SavedPosition load_last_index();

// Replaces the progress file atomically; false when the position could not be stored.
bool save_last_index(std::size_t index);

}  // namespace quillomere
