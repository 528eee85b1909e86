#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "file_io.hpp"
#include "temp_dir.hpp"

namespace quillomere {
namespace {

using testing::TempDir;

// Names in `folder` other than `kept`.
std::vector<std::string> others_in(const std::filesystem::path& folder, const std::string& kept) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename() != kept) names.push_back(entry.path().filename().string());
  }
  return names;
}

class Umask {
 public:
  explicit Umask(mode_t mask) : previous_(::umask(mask)) {}
  ~Umask() { ::umask(previous_); }

 private:
  mode_t previous_;
};

TEST(ReadWholeFile, ReadsPlainFilesWithinTheBoundOnly) {
  TempDir folder;
  std::string into;
  const auto room = [&into](std::size_t size) {
    into.resize(size);
    return into.data();
  };
  folder.write("f", "12345");
  EXPECT_EQ(read_whole_file(folder.path() / "f", 5, room), FileStatus::ok);
  EXPECT_EQ(into, "12345");
  EXPECT_EQ(read_whole_file(folder.path() / "f", 4, room), FileStatus::too_large);
  EXPECT_EQ(read_whole_file(folder.path() / "none", 5, room), FileStatus::missing);
  EXPECT_EQ(read_whole_file(folder.path() / "f" / "under", 5, room), FileStatus::missing);
  EXPECT_EQ(read_whole_file(folder.path(), 5, room), FileStatus::unreadable);
  // A pipe nobody writes to: refused at once instead of waited on.
  ASSERT_EQ(::mkfifo((folder.path() / "pipe").c_str(), 0600), 0);
  EXPECT_EQ(read_whole_file(folder.path() / "pipe", 5, room), FileStatus::unreadable);
  EXPECT_EQ(read_whole_file(folder.path() / "f", 5, [](std::size_t) { return nullptr; }), FileStatus::unreadable);
}

TEST(ReplaceFileAtomically, GivesTheNewFileTheModeOfAnOrdinaryCreate) {
  for (const auto& [mask, mode] : {std::pair<mode_t, mode_t>{027, 0640}, {0, 0666}, {077, 0600}}) {
    TempDir folder;
    const Umask umask(mask);
    ASSERT_EQ(FileStatus::ok, replace_file_atomically(folder.path() / "f", "new"));
    EXPECT_EQ(folder.read("f"), "new");
    struct stat info {};
    ASSERT_EQ(::stat((folder.path() / "f").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode) << std::oct << mask;
  }
}

TEST(ReplaceFileAtomically, ClearsLeftoversOfKilledSavesButNotOfSavesInProgress) {
  TempDir folder;
  for (const std::string name : {"f.Ab12Cd", "f.zzzzzz", "f.bak", "f.1234567", "g.Ab12Cd", "notes"}) {
    folder.write(name, "x");
  }
  // A save in progress holds a lock on its file.
  const FileDescriptor busy(::open((folder.path() / "f.Busy01").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
  ASSERT_EQ(::flock(busy.get(), LOCK_EX), 0);
  ASSERT_EQ(FileStatus::ok, replace_file_atomically(folder.path() / "f", "new"));
  std::vector<std::string> left = others_in(folder.path(), "f");
  std::ranges::sort(left);
  EXPECT_EQ(left, (std::vector<std::string>{"f.1234567", "f.Busy01", "f.bak", "g.Ab12Cd", "notes"}));
  EXPECT_EQ(folder.read("f"), "new");
}

TEST(ReplaceFileAtomically, SavesKilledAtAnyMomentLeaveNoDebrisBehind) {
  TempDir folder;
  const std::filesystem::path target = folder.path() / "f";
  std::mt19937 pause(7);
  for (int kill = 0; kill < 150; ++kill) {
    const pid_t saver = ::fork();
    ASSERT_GE(saver, 0);
    if (saver == 0) {
      for (int i = 0;; ++i) replace_file_atomically(target, std::to_string(i));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(200, 3000)(pause)));
    ::kill(saver, SIGKILL);
    ::waitpid(saver, nullptr, 0);
  }
  ASSERT_EQ(FileStatus::ok, replace_file_atomically(target, "last"));
  EXPECT_EQ(folder.read("f"), "last");
  EXPECT_LE(others_in(folder.path(), "f").size(), 2u);
}

TEST(ReplaceFileAtomically, LeavesTheTargetAsItWasWhenItCannotReplaceIt) {
  TempDir folder;
  std::filesystem::create_directories(folder.path() / "f" / "keep");
  EXPECT_EQ(FileStatus::unwritable, replace_file_atomically(folder.path() / "f", "new"));
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "f" / "keep"));
  EXPECT_TRUE(others_in(folder.path(), "f").empty());
  EXPECT_EQ(FileStatus::unwritable, replace_file_atomically(folder.path() / "missing" / "f", "new"));
}

}  // namespace
}  // namespace quillomere
