/*
 * Loads the question bank from the resource folder, printing a reason and giving back an empty
 * bank on failure. It also keeps the continue-mode position in a file under DATA_FOLDER; each
 * position call makes that folder first, then reads the file within MAX_PROGRESS_BYTES or replaces
 * it whole.
 */
#include "data_files.hpp"

#include <new>
#include <ostream>
#include <string>
#include <system_error>

#include "bank_file.hpp"
#include "package_path.hpp"
#include "progress_file.hpp"

namespace quillomere {

QuestionBank load_questions_from_package(std::string_view filename, std::ostream& out) {
  const std::optional<std::filesystem::path> folder = resource_folder();
  // Stays missing when there is no resource folder, so that case prints as a file not found.
  BankReading reading = BankReading::unread(FileStatus::missing);
  try {
    if (folder) reading = read_bank_file(*folder / filename, QUIZ_LIMITS);
  } catch (const std::bad_alloc&) {
    // A bank too large for this machine's memory is one it cannot read.
    reading = BankReading::unread(FileStatus::unreadable);
  }
  if (reading.status == BankReading::Status::loaded) return std::move(reading.bank);
  if (reading.status == BankReading::Status::unread && reading.file == FileStatus::missing) {
    out << "❌ " << filename << " が見つかりません。\n";
    return {};
  }
  out << "❌ " << filename << " の読み込みに失敗しました。\n";
  if (reading.status == BankReading::Status::not_questions) out << "❌ " << reading.problems.front().description << '\n';
  return {};
}

FileStatus ensure_data_folder() {
  std::error_code error;
  // symlink_status looks at the name itself, so anything there, even a plain file or a dangling
  // link, counts as ok.
  if (std::filesystem::exists(std::filesystem::symlink_status(DATA_FOLDER, error))) return FileStatus::ok;
  std::filesystem::create_directories(DATA_FOLDER, error);
  return error ? FileStatus::unwritable : FileStatus::ok;
}

SavedPosition load_last_index() {
  if (ensure_data_folder() != FileStatus::ok) return {};
  // A plain string: read_saved_position makes the padded copy that simdjson reads.
  std::string text;
  const auto make_room = [&text](std::size_t size) {
    text.resize(size);
    return text.data();
  };
  const FileStatus file = read_whole_file(LAST_INDEX_FILE, MAX_PROGRESS_BYTES, make_room);
  // Only an ok read is parsed; otherwise the index is 0 and the status decides replaceable().
  return {file == FileStatus::ok ? read_saved_position(text).value_or(0) : 0, file};
}

FileStatus save_last_index(std::size_t index) {
  if (const FileStatus folder = ensure_data_folder(); folder != FileStatus::ok) return folder;
  return replace_file_atomically(LAST_INDEX_FILE, progress_text(index));
}

}  // namespace quillomere
