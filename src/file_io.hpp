// The program's files at the level of the operating system: descriptors that close
// themselves, reading a whole file within a bound, and replacing a small file so that
// readers see either the old content or the new.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string_view>

namespace quillomere {

// An open file descriptor, closed when the object goes.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept;
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  ~FileDescriptor();

  [[nodiscard]] int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Closes now; false when closing reported an error (a write that did not land).
  bool close();

 private:
  int fd_ = -1;
};

// How a file operation went: every file module reports its failures with this reason.
enum class FileStatus {
  ok,
  missing,     // nothing at the path, or a part of it is no folder
  unreadable,  // something is there, but not a plain file that could be read whole
  too_large,   // a plain file longer than the bound, left unread
  unwritable,  // the file or its folder could not be made or replaced
};

// Reads a whole plain file of at most `max_bytes` into the room that make_room(size)
// gives (null when it cannot give it). Pipes and devices are never opened for a
// blocking read, so nothing waits on them.
FileStatus read_whole_file(const std::filesystem::path& path, std::size_t max_bytes,
                           const std::function<char*(std::size_t)>& make_room);

// Writes `content` into a new file in `target`'s folder, syncs it and renames it over
// `target`, then syncs the folder. The new file has a hidden name marked as the
// program's own and is locked while it has that name, so that leftovers of saves that
// were killed are told apart from saves in progress and from anybody else's files: each
// call removes such leftovers afterwards. On failure `target` is left as it was
// (unwritable). The new file gets the mode an ordinary create would give.
FileStatus replace_file_atomically(const std::filesystem::path& target, std::string_view content);

}  // namespace quillomere
