/*
 * Tests the files the program uses in its working directory. load_questions_from_package reads the
 * bank and prints one line per failure to the given stream. load_last_index and save_last_index
 * keep the learner's position in a progress file inside a data folder. Each fixture owns an
 * InTempDir, so every test starts in an empty working directory that is removed afterwards.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <utility>

#include "bank_json.hpp"
#include "data_files.hpp"
#include "temp_dir.hpp"

namespace quillomere {
namespace {

using testing::InTempDir;

using testing::question_json;
class LoadQuestions : public ::testing::Test {
 protected:
  // Checks the question count non-fatally and returns what was printed, so each test compares the
  // messages exactly.
  std::string load(std::size_t expected_size) {
    std::ostringstream out;
    const QuestionBank bank = load_questions_from_package("new_questions.json", out);
    EXPECT_EQ(bank.questions.size(), expected_size);
    return out.str();
  }
  InTempDir folder;
};

TEST_F(LoadQuestions, ReadsTheBankFromTheWorkingDirectory) {
  folder.write("new_questions.json", "[" + question_json("a") + "," + question_json("b") + "]");
  EXPECT_EQ(load(2), "");
}

TEST_F(LoadQuestions, NamesAMissingFile) { EXPECT_EQ(load(0), "❌ new_questions.json が見つかりません。\n"); }

TEST_F(LoadQuestions, ReportsEveryUnreadableFileAsAReadFailure) {
  // An empty file, a byte-order mark, an invalid UTF-8 byte and a trailing comma all give the same
  // message, with no position.
  for (const std::string content : {"", "\xEF\xBB\xBF[]", "[\"\xff\"]", "[1,]"}) {
    folder.write("new_questions.json", content);
    EXPECT_EQ(load(0), "❌ new_questions.json の読み込みに失敗しました。\n") << content;
  }
  std::filesystem::remove(folder.path() / "new_questions.json");
  // A directory in the file's place fails the same way.
  std::filesystem::create_directory(folder.path() / "new_questions.json");
  EXPECT_EQ(load(0), "❌ new_questions.json の読み込みに失敗しました。\n");
}

TEST_F(LoadQuestions, RefusesABankTooLargeForTheParserWithoutReadingIt) {
  folder.write("new_questions.json", "");
  // Grows the file to 5 GiB (5 << 30) without writing to it; the loader must refuse it without
  // reading it.
  std::filesystem::resize_file(folder.path() / "new_questions.json", std::uintmax_t{5} << 30);
  EXPECT_EQ(load(0), "❌ new_questions.json の読み込みに失敗しました。\n");
}

TEST_F(LoadQuestions, ReadsLargeBanksWhole) {
  // Megabytes of questions, far more than the shipped bank holds.
  std::string text = "[";
  constexpr std::size_t count = 40000;
  for (std::size_t i = 0; i < count; ++i) text += (i ? "," : "") + question_json("question " + std::to_string(i));
  // 2 << 20 is 2 MiB, so the bank is at least that large.
  ASSERT_GE(text.size(), std::size_t{2} << 20);
  folder.write("new_questions.json", text + "]");
  std::ostringstream out;
  const QuestionBank bank = load_questions_from_package("new_questions.json", out);
  ASSERT_EQ(bank.questions.size(), count);
  EXPECT_EQ(bank.questions.back().text, "question 39999");
  EXPECT_EQ(out.str(), "");
}

TEST_F(LoadQuestions, NamesTheFirstBadEntryOnASecondLine) {
  // Only the first bad entry is named: entry 1 (the empty array), and not entry 2.
  folder.write("new_questions.json", "[" + question_json("a") + ", [], 7]");
  EXPECT_EQ(load(0),
            "❌ new_questions.json の読み込みに失敗しました。\n"
            "❌ 登録番号 #1 の問題がオブジェクトではありません。\n");
}

// An empty array loads with no questions and prints nothing.
TEST_F(LoadQuestions, AnEmptyListSaysNothing) {
  folder.write("new_questions.json", "[]");
  EXPECT_EQ(load(0), "");
}
class ProgressFile : public ::testing::Test {
 protected:
  InTempDir folder;
};

// The position read, and whether a save may replace the file.
std::pair<std::size_t, bool> loaded() {
  const SavedPosition saved = load_last_index();
  return {saved.index, saved.replaceable()};
}
// No position, and a save may overwrite the file.
const std::pair<std::size_t, bool> NO_POSITION{0, true};
// Position 0, but the file there must be kept.
const std::pair<std::size_t, bool> UNREADABLE{0, false};

TEST_F(ProgressFile, ReadingCreatesTheDataFolderButNoFile) {
  // Reading creates the data folder but leaves the progress file to the first save.
  EXPECT_EQ(loaded(), NO_POSITION);
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "Quillomere"));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / LAST_INDEX_FILE));
}

TEST_F(ProgressFile, SavesTheExactBytesAndReadsThemBack) {
  ASSERT_EQ(FileStatus::ok, save_last_index(5));
  // The file holds exactly this JSON, with no trailing newline, and the next save replaces it
  // whole.
  EXPECT_EQ(folder.read(LAST_INDEX_FILE), R"({"last_index": 5})");
  ASSERT_EQ(FileStatus::ok, save_last_index(12));
  EXPECT_EQ(folder.read(LAST_INDEX_FILE), R"({"last_index": 12})");
  EXPECT_EQ(loaded(), (std::pair<std::size_t, bool>{12, true}));
  // A single entry in the data folder shows that no temporary file was left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path() / DATA_FOLDER), {}), 1)
      << "only the progress file remains in the data folder";
}

TEST_F(ProgressFile, KeepsAPositionBeyondTheBankForTheCallerToReset) {
  folder.write(LAST_INDEX_FILE, R"({"last_index": 100})");
  // Loading does not clamp the position to the bank's size.
  EXPECT_EQ(loaded(), (std::pair<std::size_t, bool>{100, true}));
}

TEST_F(ProgressFile, TextWithoutAPositionGivesZeroAndMayBeReplaced) {
  // One member name with an invalid UTF-8 byte makes the whole file unreadable as JSON, so the
  // valid 7 is ignored.
  folder.write(LAST_INDEX_FILE, "{\"last_index\": 7, \"\xff\": 1}");
  EXPECT_EQ(loaded(), NO_POSITION);
  // Far beyond the bound: not read at all, so it costs nothing however large.
  std::filesystem::resize_file(folder.path() / LAST_INDEX_FILE, std::uintmax_t{64} << 30);
  EXPECT_EQ(loaded(), NO_POSITION);
  // Valid JSON followed by 4096 spaces is already over the bound, so 7 is not taken.
  folder.write(LAST_INDEX_FILE, R"({"last_index": 7})" + std::string(4096, ' '));
  EXPECT_EQ(loaded(), NO_POSITION);
}

TEST_F(ProgressFile, AFileThatCannotBeReadGivesZeroButMustBeKept) {
  std::filesystem::create_directories(folder.path() / DATA_FOLDER);
  // A FIFO in the file's place gives position 0 and marks the file as one a save must not replace;
  // a directory does the same below.
  ASSERT_EQ(::mkfifo((folder.path() / LAST_INDEX_FILE).c_str(), 0600), 0);
  EXPECT_EQ(loaded(), UNREADABLE);
  std::filesystem::remove(folder.path() / LAST_INDEX_FILE);
  std::filesystem::create_directory(folder.path() / LAST_INDEX_FILE);
  EXPECT_EQ(loaded(), UNREADABLE);
}

TEST_F(ProgressFile, APlainFileNamedLikeTheDataFolderIsLeftAloneAndSavingFails) {
  // A plain file takes the data folder's name: loading reports no position, saving fails, and the
  // file's content stays untouched.
  folder.write("Quillomere", "mine");
  EXPECT_EQ(loaded(), NO_POSITION);
  EXPECT_EQ(FileStatus::unwritable, save_last_index(5));
  EXPECT_EQ(folder.read("Quillomere"), "mine");
}

TEST_F(ProgressFile, AFailedSaveLeavesNoTemporaryFile) {
  ASSERT_EQ(FileStatus::ok, save_last_index(5));
  // A folder in the file's place makes the final rename fail.
  std::filesystem::remove(folder.path() / LAST_INDEX_FILE);
  // The child folder keeps the directory non-empty.
  std::filesystem::create_directories(folder.path() / LAST_INDEX_FILE / "keep");
  EXPECT_EQ(FileStatus::unwritable, save_last_index(10));
  // The single entry left is the directory in the file's place, so the temporary file was removed.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path() / DATA_FOLDER), {}), 1);
}
}  // namespace
}  // namespace quillomere
