#include "file_io.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <string>
#include <system_error>
#include <utility>

#include "concat.hpp"

namespace quillomere {

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileDescriptor::~FileDescriptor() { close(); }

bool FileDescriptor::close() {
  if (fd_ < 0) return true;
  return ::close(std::exchange(fd_, -1)) == 0;
}

FileStatus read_whole_file(const std::filesystem::path& path, std::size_t max_bytes,
                           const std::function<char*(std::size_t)>& make_room) {
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd) return errno == ENOENT || errno == ENOTDIR ? FileStatus::missing : FileStatus::unreadable;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return FileStatus::unreadable;
  const auto size = static_cast<std::size_t>(info.st_size);
  if (size > max_bytes) return FileStatus::too_large;
  char* const buffer = make_room(size);
  if (!buffer) return FileStatus::unreadable;
  for (std::size_t filled = 0; filled < size;) {
    const ssize_t got = ::read(fd.get(), buffer + filled, size - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return FileStatus::unreadable;
    filled += static_cast<std::size_t>(got);
  }
  return FileStatus::ok;
}

namespace {

bool write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool sync_folder(const std::filesystem::path& folder) {
  const FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return fd && ::fsync(fd.get()) == 0;
}

// Holds back the signals that end a program while a new file has a name, so that none
// of them strands it; they arrive once the replacement is done or undone.
class DeferredEndingSignals {
 public:
  DeferredEndingSignals() {
    sigset_t ending;
    sigemptyset(&ending);
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&ending, signal_number);
    ::sigprocmask(SIG_BLOCK, &ending, &previous_);
  }
  ~DeferredEndingSignals() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  DeferredEndingSignals(const DeferredEndingSignals&) = delete;
  DeferredEndingSignals& operator=(const DeferredEndingSignals&) = delete;

 private:
  sigset_t previous_{};
};

// A new file's temporary name: hidden, the target's name, the program's own mark and
// the six letters or digits that mkostemp puts in place of XXXXXX. No name a person
// gives a backup has this shape, so the sweep below never takes one.
constexpr std::string_view TEMPORARY_MARK = ".quillomere-tmp-";
constexpr std::string_view UNIQUE_PART = "XXXXXX";

std::string temporary_prefix(const std::string& target_name) { return concat({".", target_name, TEMPORARY_MARK}); }

bool is_temporary_name(std::string_view name, std::string_view prefix) {
  if (name.size() != prefix.size() + UNIQUE_PART.size() || !name.starts_with(prefix)) return false;
  return std::ranges::all_of(name.substr(prefix.size()), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// True while `path` still names the open file.
bool still_named(int fd, const std::filesystem::path& path) {
  struct stat opened {};
  struct stat named {};
  return ::fstat(fd, &opened) == 0 && opened.st_nlink > 0 && ::lstat(path.c_str(), &named) == 0 &&
         same_file(opened, named);
}

// A sweep takes at most this many leftovers, so that a folder full of them cannot hold
// a save up; the next save takes the next ones.
constexpr std::size_t MOST_REMOVED_PER_SWEEP = 1000;

// Removes temporary files of earlier saves that were killed before their rename. A save
// in progress holds a lock on its file from the moment it has checked the file is still
// its own, so only files nobody locks are taken, and only while the name still leads to
// the file that was found unlocked.
void remove_stale_temporaries(const std::filesystem::path& folder, const std::string& target_name) {
  const std::string prefix = temporary_prefix(target_name);
  std::size_t removed = 0;
  std::error_code error;
  for (std::filesystem::directory_iterator entries(folder, error), end; !error && entries != end;
       entries.increment(error)) {
    const std::filesystem::path& path = entries->path();
    if (!is_temporary_name(path.filename().native(), prefix)) continue;
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened {};
    if (!fd || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) continue;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
    if (still_named(fd.get(), path) && ::unlink(path.c_str()) == 0 && ++removed == MOST_REMOVED_PER_SWEEP) break;
  }
}

// The mode an ordinary create would give: 0666 less the umask.
mode_t created_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// A complete, synced and locked new file under a temporary name; the path is empty
// when none could be made.
struct NamedFile {
  FileDescriptor fd;
  std::filesystem::path path;
};

NamedFile make_temporary_file(const std::filesystem::path& folder, const std::string& target_name,
                              std::string_view content) {
  // Another copy's sweep may take a new file in the moment between its creation and its
  // lock; a file taken so is simply made again.
  constexpr int attempts = 8;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    std::string path = (folder / concat({temporary_prefix(target_name), UNIQUE_PART})).string();
    NamedFile file{FileDescriptor(::mkostemp(path.data(), O_CLOEXEC)), path};
    if (!file.fd) return {};
    if (::flock(file.fd.get(), LOCK_EX) != 0) {
      ::unlink(path.c_str());
      return {};
    }
    if (!still_named(file.fd.get(), file.path)) continue;
    if (::fchmod(file.fd.get(), created_file_mode()) != 0 || !write_all(file.fd.get(), content) ||
        ::fsync(file.fd.get()) != 0) {
      ::unlink(path.c_str());
      return {};
    }
    return file;
  }
  return {};
}

// Writes the new file and renames it over the target, with the ending signals held back
// while the new file has a name of its own.
FileStatus put_in_place(const std::filesystem::path& folder, const std::filesystem::path& target,
                        std::string_view content) {
  const DeferredEndingSignals deferred;
  const NamedFile file = make_temporary_file(folder, target.filename().string(), content);
  if (file.path.empty()) return FileStatus::unwritable;
  if (::rename(file.path.c_str(), target.c_str()) != 0) {
    ::unlink(file.path.c_str());
    return FileStatus::unwritable;
  }
  return FileStatus::ok;
}

}  // namespace

FileStatus replace_file_atomically(const std::filesystem::path& target, std::string_view content) {
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  const FileStatus status = put_in_place(folder, target, content);
  if (status != FileStatus::ok) return status;
  // The new content is in place; a failed folder sync only weakens durability.
  sync_folder(folder);
  remove_stale_temporaries(folder, target.filename().string());
  return FileStatus::ok;
}

}  // namespace quillomere
