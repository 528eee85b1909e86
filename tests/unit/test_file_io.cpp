/*
 * Unit tests for read_whole_file and replace_file_atomically, each run against real files in a
 * fresh TempDir. read_whole_file gets a callback that sizes a string and hands back its storage,
 * and must return the right FileStatus for a plain file within and beyond the bound, an absent
 * path, a directory, a FIFO and a callback that gives no buffer. The replace tests check the mode
 * a new file gets under several umasks, which leftover temporaries a save removes and how many per
 * call, a target reached through a symlinked folder, concurrent saves from forked processes, saves
 * killed at random moments, and a target that cannot be replaced.
 */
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
  // Lists only the top level, in the iterator's unspecified order, so callers either sort the
  // result or check only its size or emptiness.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename() != kept) names.push_back(entry.path().filename().string());
  }
  return names;
}

class Umask {
 public:
  // ::umask returns the mask it replaces, so the constructor keeps it and the destructor puts it
  // back; the mask is process-wide while this object lives.
  explicit Umask(mode_t mask) : previous_(::umask(mask)) {}
  ~Umask() { ::umask(previous_); }

 private:
  mode_t previous_;
};

TEST(ReadWholeFile, ReadsPlainFilesWithinTheBoundOnly) {
  TempDir folder;
  std::string into;
  // The callback is asked for room of a given size; it resizes `into` and returns its storage, so
  // after ok `into` holds exactly the file's bytes.
  const auto room = [&into](std::size_t size) {
    into.resize(size);
    return into.data();
  };
  folder.write("f", "12345");
  EXPECT_EQ(read_whole_file(folder.path() / "f", 5, room), FileStatus::ok);
  EXPECT_EQ(into, "12345");
  // The bound is inclusive: the five-byte file passes with 5 and is too_large with 4.
  EXPECT_EQ(read_whole_file(folder.path() / "f", 4, room), FileStatus::too_large);
  EXPECT_EQ(read_whole_file(folder.path() / "none", 5, room), FileStatus::missing);
  // A path that goes through a regular file as if it were a folder counts as missing, like an
  // absent name.
  EXPECT_EQ(read_whole_file(folder.path() / "f" / "under", 5, room), FileStatus::missing);
  EXPECT_EQ(read_whole_file(folder.path(), 5, room), FileStatus::unreadable);
  // A pipe nobody writes to: refused at once instead of waited on.
  ASSERT_EQ(::mkfifo((folder.path() / "pipe").c_str(), 0600), 0);
  EXPECT_EQ(read_whole_file(folder.path() / "pipe", 5, room), FileStatus::unreadable);
  // A callback that returns null leaves nowhere to read into, and the call reports unreadable.
  EXPECT_EQ(read_whole_file(folder.path() / "f", 5, [](std::size_t) { return nullptr; }), FileStatus::unreadable);
}

TEST(ReplaceFileAtomically, GivesTheNewFileTheModeOfAnOrdinaryCreate) {
  // Each pair is a umask and the mode the file should end with, 0666 less the masked bits: 0666 &
  // ~027 gives 0640, and a mask of 077 gives 0600.
  for (const auto& [mask, mode] : {std::pair<mode_t, mode_t>{027, 0640}, {0, 0666}, {077, 0600}}) {
    TempDir folder;
    const Umask umask(mask);
    ASSERT_EQ(FileStatus::ok, replace_file_atomically(folder.path() / "f", "new"));
    EXPECT_EQ(folder.read("f"), "new");
    struct stat info {};
    ASSERT_EQ(::stat((folder.path() / "f").c_str(), &info), 0);
    // Masking with 07777 keeps the permission and special bits and drops the file type; the mask
    // is printed in octal on failure.
    EXPECT_EQ(info.st_mode & 07777, mode) << std::oct << mask;
  }
}

// What a save takes away: leftovers of its own kind that nobody holds, and nothing else.
// The learner's backups beside the progress file keep their names and their content.
TEST(ReplaceFileAtomically, ClearsOnlyItsOwnLeftoversOfKilledSaves) {
  // These names come close to a save's temporary names without matching: an empty or
  // seven-character tail, a dot among the six, another target's prefix, and backups with other
  // suffixes; none may be removed.
  const std::vector<std::string> kept = {"f.backup",
                                         "f.orig01",
                                         "f.tar.gz",
                                         "f.2024-1",
                                         "f.bak~~~",
                                         "f.日本",
                                         "f~",
                                         "f.bak",
                                         "f.Ab12Cd",
                                         ".f.swp",
                                         ".f.quillomere-tmp-",
                                         ".f.quillomere-tmp-Ab12Cd7",
                                         ".f.quillomere-tmp-Ab.2Cd",
                                         ".g.quillomere-tmp-Ab12Cd",
                                         "notes"};
  TempDir folder;
  for (const std::string& name : kept) folder.write(name, "mine: " + name);
  // Two names of exactly the temporary form, six letters or digits after the prefix, held by
  // nobody: the save must remove both.
  for (const std::string name : {".f.quillomere-tmp-Ab12Cd", ".f.quillomere-tmp-zzzzzz"}) folder.write(name, "x");
  // A save in progress holds a lock on its file.
  const FileDescriptor busy(
      ::open((folder.path() / ".f.quillomere-tmp-Busy01").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
  // An exclusive flock marks this temporary as belonging to a running save, so the sweep must
  // leave it; it is added to the expected names below.
  ASSERT_EQ(::flock(busy.get(), LOCK_EX), 0);
  ASSERT_EQ(FileStatus::ok, replace_file_atomically(folder.path() / "f", "new"));
  // What remains is the kept names plus the locked one and nothing more, so this call's own
  // temporary is gone as well.
  std::vector<std::string> left = others_in(folder.path(), "f");
  std::vector<std::string> expected = kept;
  expected.emplace_back(".f.quillomere-tmp-Busy01");
  std::ranges::sort(left);
  std::ranges::sort(expected);
  EXPECT_EQ(left, expected);
  for (const std::string& name : kept) EXPECT_EQ(folder.read(name), "mine: " + name);
  EXPECT_EQ(folder.read("f"), "new");
}

// A folder full of leftovers cannot hold a save up: each save takes at most a thousand.
TEST(ReplaceFileAtomically, SweepsABoundedNumberOfLeftoversPerSave) {
  TempDir folder;
  // 1500 leftovers of the temporary form, with six-digit tails from 100000 to 101499.
  for (int i = 0; i < 1500; ++i) {
    std::string unique = std::to_string(100000 + i);
    folder.write(".f.quillomere-tmp-" + unique, "x");
  }
  ASSERT_EQ(FileStatus::ok, replace_file_atomically(folder.path() / "f", "1"));
  // The first save removes 1000 of the 1500 and leaves 500; the second removes the other 500.
  EXPECT_EQ(others_in(folder.path(), "f").size(), 500u);
  ASSERT_EQ(FileStatus::ok, replace_file_atomically(folder.path() / "f", "2"));
  EXPECT_TRUE(others_in(folder.path(), "f").empty());
}

// Through a link to the learner's own folder, the same holds there.
TEST(ReplaceFileAtomically, TakesNothingOfTheLearnersInALinkedFolder) {
  TempDir folder;
  std::filesystem::create_directory(folder.path() / "real");
  folder.write("real/f.backup", "mine");
  // A relative symlink to `real`; the save follows it, writes real/f and must leave real/f.backup
  // as it was.
  std::filesystem::create_directory_symlink("real", folder.path() / "link");
  ASSERT_EQ(FileStatus::ok, replace_file_atomically(folder.path() / "link" / "f", "new"));
  EXPECT_EQ(folder.read("real/f.backup"), "mine");
  EXPECT_EQ(folder.read("real/f"), "new");
}

// Copies saving at once never make one another fail, and the file always holds one
// whole save.
TEST(ReplaceFileAtomically, ConcurrentSavesAllSucceed) {
  TempDir folder;
  const std::filesystem::path target = folder.path() / "f";
  // Eight processes each save 300 times; a child exits with 1 if any of its saves did not return
  // ok.
  constexpr int savers = 8;
  constexpr int saves = 300;
  std::vector<pid_t> children;
  for (int saver = 0; saver < savers; ++saver) {
    // Separate processes save at once, as separate copies of the program would.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int failed = 0;
      for (int i = 0; i < saves; ++i) {
        if (replace_file_atomically(target, "saved by " + std::to_string(saver)) != FileStatus::ok) ++failed;
      }
      ::_exit(failed == 0 ? 0 : 1);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed in child " << child;
  }
  // Which saver wrote last is not known, so only the common prefix is checked.
  EXPECT_TRUE(folder.read("f").starts_with("saved by ")) << folder.read("f");
  EXPECT_TRUE(others_in(folder.path(), "f").empty());
}

TEST(ReplaceFileAtomically, SavesKilledAtAnyMomentLeaveNoDebrisBehind) {
  TempDir folder;
  const std::filesystem::path target = folder.path() / "f";
  // A fixed seed makes the sequence of pauses, and so the kill moments, the same on every run.
  std::mt19937 pause(7);
  for (int kill = 0; kill < 150; ++kill) {
    const pid_t saver = ::fork();
    ASSERT_GE(saver, 0);
    if (saver == 0) {
      // The child saves without end and never returns; only SIGKILL stops it, wherever in a save
      // it is.
      for (int i = 0;; ++i) replace_file_atomically(target, std::to_string(i));
    }
    // A pause of 200 to 3000 microseconds lands each kill at a different step of a save.
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(200, 3000)(pause)));
    ::kill(saver, SIGKILL);
    ::waitpid(saver, nullptr, 0);
  }
  // Killed savers no longer hold their temporaries, so this save sweeps what they left.
  ASSERT_EQ(FileStatus::ok, replace_file_atomically(target, "last"));
  EXPECT_EQ(folder.read("f"), "last");
  EXPECT_EQ(others_in(folder.path(), "f"), std::vector<std::string>{});
}

TEST(ReplaceFileAtomically, LeavesTheTargetAsItWasWhenItCannotReplaceIt) {
  TempDir folder;
  // A non-empty directory stands where the file should go, so it cannot be replaced; it must keep
  // its content and no temporary may be left beside it.
  std::filesystem::create_directories(folder.path() / "f" / "keep");
  EXPECT_EQ(FileStatus::unwritable, replace_file_atomically(folder.path() / "f", "new"));
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "f" / "keep"));
  EXPECT_TRUE(others_in(folder.path(), "f").empty());
  // A target whose parent folder does not exist also reports unwritable.
  EXPECT_EQ(FileStatus::unwritable, replace_file_atomically(folder.path() / "missing" / "f", "new"));
}

}  // namespace
}  // namespace quillomere
