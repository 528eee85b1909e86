// The question bank file and the progress file that holds the continue-mode position.
#pragma once

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>

#include "file_io.hpp"
#include "question.hpp"  // Question and QuestionBank, the records these files hold

namespace quillomere {

inline constexpr std::string_view DATA_FOLDER = "Quillomere";
inline const std::filesystem::path LAST_INDEX_FILE = std::filesystem::path(DATA_FOLDER) / "last_index.json";

// Reads `filename` from the resource folder; on failure prints the reason to `out` and
// gives back an empty bank.
QuestionBank load_questions_from_package(std::string_view filename, std::ostream& out);

// Makes DATA_FOLDER when nothing exists under that name: ok, or unwritable when it could not.
FileStatus ensure_data_folder();

// What the progress file gave.
struct SavedPosition {
  // 0 when none can be read or it is not a non-negative whole number.
  std::size_t index = 0;
  // How reading the progress file went.
  FileStatus file_status = FileStatus::ok;

  // False when a progress file exists that could not be read (no permission, an I/O
  // error, no plain file): a save would replace a position that may still be in it.
  [[nodiscard]] bool replaceable() const { return file_status != FileStatus::unreadable; }
  bool operator==(const SavedPosition&) const = default;
};

SavedPosition load_last_index();

// Replaces the progress file atomically: ok, or unwritable when the position could not be stored.
FileStatus save_last_index(std::size_t index);

}  // namespace quillomere
