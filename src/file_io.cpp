#include "file_io.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <random>
#include <string>
#include <system_error>
#include <utility>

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

// A new file's temporary name: the target's name, a dot and six letters or digits, the
// shape mkstemp gives, so that one pattern finds every leftover.
constexpr std::size_t SUFFIX_LENGTH = 6;

bool is_temporary_name(const std::string& name, const std::string& target_name) {
  return name.size() == target_name.size() + 1 + SUFFIX_LENGTH && name.starts_with(target_name + ".");
}

std::string temporary_name(const std::string& target_name, std::random_device& randomness) {
  static constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = target_name + ".";
  std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
  for (std::size_t i = 0; i < SUFFIX_LENGTH; ++i) name += letters[pick(randomness)];
  return name;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Removes the temporary files of earlier saves that were killed before their rename. A
// save in progress holds a lock on its file, so only files nobody locks are taken, and
// only while the name still leads to the file that was found unlocked.
void remove_stale_temporaries(const std::filesystem::path& folder, const std::string& target_name) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::filesystem::path& path = entry.path();
    if (!is_temporary_name(path.filename().string(), target_name)) continue;
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened {};
    struct stat named {};
    if (!fd || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) continue;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
    if (::lstat(path.c_str(), &named) == 0 && same_file(opened, named)) ::unlink(path.c_str());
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

bool fill(const FileDescriptor& fd, std::string_view content) {
  return ::flock(fd.get(), LOCK_EX) == 0 && write_all(fd.get(), content) && ::fsync(fd.get()) == 0;
}

// The file is written while it has no name and gets one only when complete.
NamedFile link_unnamed_file(const std::filesystem::path& folder, const std::string& target_name,
                            std::string_view content) {
  NamedFile file{FileDescriptor(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666)), {}};
  if (!file.fd || !fill(file.fd, content)) return {};
  const std::string descriptor_path = "/proc/self/fd/" + std::to_string(file.fd.get());
  std::random_device randomness;
  constexpr int attempts = 16;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    std::filesystem::path path = folder / temporary_name(target_name, randomness);
    if (::linkat(AT_FDCWD, descriptor_path.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      file.path = std::move(path);
      return file;
    }
    if (errno != EEXIST) break;
  }
  return {};
}

// For file systems without unnamed files: named from the start, and locked at once.
NamedFile make_named_file(const std::filesystem::path& folder, const std::string& target_name,
                          std::string_view content) {
  std::string path = (folder / (target_name + ".XXXXXX")).string();
  NamedFile file{FileDescriptor(::mkostemp(path.data(), O_CLOEXEC)), path};
  if (!file.fd) return {};
  if (::fchmod(file.fd.get(), created_file_mode()) != 0 || !fill(file.fd, content)) {
    ::unlink(path.c_str());
    return {};
  }
  return file;
}

}  // namespace

FileStatus replace_file_atomically(const std::filesystem::path& target, std::string_view content) {
  const DeferredEndingSignals deferred;
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  const std::string target_name = target.filename().string();
  remove_stale_temporaries(folder, target_name);
  NamedFile file = link_unnamed_file(folder, target_name, content);
  if (file.path.empty()) file = make_named_file(folder, target_name, content);
  if (file.path.empty()) return FileStatus::unwritable;
  if (::rename(file.path.c_str(), target.c_str()) != 0) {
    ::unlink(file.path.c_str());
    return FileStatus::unwritable;
  }
  // The new content is in place; a failed folder sync only weakens durability.
  sync_folder(folder);
  return FileStatus::ok;
}

}  // namespace quillomere
