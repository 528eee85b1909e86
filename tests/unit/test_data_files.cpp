#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

#include "data_files.hpp"
#include "json_walk.hpp"
#include "temp_dir.hpp"

namespace quillomere {
namespace {

using Status = BankReading::Status;
using testing::InTempDir;

std::string question_json(std::string_view text, std::string_view extra = "") {
  return std::string(R"({"text": ")") + std::string(text) +
         R"(", "options": ["a", "b"], "answer": "a", "explanation": "e")" + std::string(extra) + "}";
}

class NotJson : public ::testing::TestWithParam<std::string> {};

TEST_P(NotJson, IsAReadFailure) {
  const BankReading reading = read_bank_text(GetParam());
  EXPECT_EQ(reading.status, Status::not_json) << GetParam();
  EXPECT_TRUE(reading.bank.questions.empty());
}

INSTANTIATE_TEST_SUITE_P(Texts, NotJson,
                         ::testing::Values("", "  \n", "\xEF\xBB\xBF[]", "[] x", "[]]", "[1,]", "[1 2]", "[", "[{}",
                                           "{\"a\":1,}", "{\"a\" 1}", "[\"a\tb\"]", "[\"\\x\"]", "[\"\\ud800\"]",
                                           "[01]", "[1.]", "[-]", "[tru]", "[nulll]", "[NaN]", "[Infinity]",
                                           "[\"\xff\"]", "[\"\xc3\"]", "{\"a\": [1,]}", "\"a\" \"b\"", "5 5", "nul",
                                           "[" + question_json("q") + "] 1",
                                           "[" + question_json("q", R"(, "n": 1e)") + "]",
                                           std::string("[\"a\0\"]", 6),
                                           // Nesting beyond what is read, however deep.
                                           std::string(30000, '[') + std::string(30000, ']'),
                                           "[" + question_json("q", R"(, "z": )" + std::string(1500, '[') +
                                                                        std::string(1500, ']')) + "]"));

TEST(ReadBank, ReportsTheFirstProblemOfWellFormedBanksThatHoldNoQuestionList) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"{}", "問題ファイルの中身が配列ではありません。"},
      {"\"text\"", "問題ファイルの中身が配列ではありません。"},
      {"0", "問題ファイルの中身が配列ではありません。"},
      {"null", "問題ファイルの中身が配列ではありません。"},
      {"[" + question_json("q") + ", 5]", "登録番号 #1 の問題がオブジェクトではありません。"},
      {R"([{"options": [], "answer": "", "explanation": ""}])", "登録番号 #0 の問題に \"text\" がありません。"},
      {R"([{"text": 1, "options": [], "answer": "", "explanation": ""}])",
       "登録番号 #0 の問題の \"text\" が文字列ではありません。"},
      {R"([{"text": "", "options": ["a", 2], "answer": "", "explanation": ""}])",
       "登録番号 #0 の問題の \"options\" が文字列の配列ではありません。"},
      {R"([{"text": "", "options": "a", "answer": "", "explanation": ""}])",
       "登録番号 #0 の問題の \"options\" が文字列の配列ではありません。"},
      {R"([{"text": "", "options": [], "answer": "a", "answer": null, "explanation": ""}])",
       "登録番号 #0 の問題の \"answer\" が文字列ではありません。"},
      {R"([{"text": "", "options": [], "answer": ""}])", "登録番号 #0 の問題に \"explanation\" がありません。"},
  };
  for (const auto& [text, description] : cases) {
    const BankReading reading = read_bank_text(text);
    ASSERT_EQ(reading.status, Status::not_questions) << text;
    EXPECT_EQ(reading.problems.front().description, description) << text;
  }
}

TEST(ReadBank, ReportsEveryProblemAndKeepsTheEntriesThatAreQuestions) {
  const BankReading reading =
      read_bank_text("[" + question_json("good") + R"(, 1, {"options": 2}, )" + question_json("also good") + "]");
  ASSERT_EQ(reading.status, Status::not_questions);
  std::vector<std::string> descriptions;
  for (const BankProblem& problem : reading.problems) descriptions.push_back(problem.description);
  EXPECT_EQ(descriptions, (std::vector<std::string>{
                              "登録番号 #1 の問題がオブジェクトではありません。",
                              "登録番号 #2 の問題に \"text\" がありません。",
                              "登録番号 #2 の問題の \"options\" が文字列の配列ではありません。",
                              "登録番号 #2 の問題に \"answer\" がありません。",
                              "登録番号 #2 の問題に \"explanation\" がありません。",
                          }));
  ASSERT_EQ(reading.bank.questions.size(), 2u);
  EXPECT_EQ(reading.bank.questions[1].text, "also good");
}

TEST(ReadBank, TellsWhereTheTextStopsBeingJson) {
  const std::vector<std::pair<std::string, TextPosition>> cases = {
      {"[1,\n 2,\n  ]", {3, 3}}, {"[\"ok\",\n\"caf\u00e9\", x]", {2, 9}},
      {"[\n\"a\tb\"]", {2, 3}},  {"[\"\u3042\xff\"]", {1, 4}},
      {"[\n\"open", {2, 1}},     {"\xEF\xBB\xBF[]", {1, 1}},
  };
  for (const auto& [text, position] : cases) {
    const BankReading reading = read_bank_text(text);
    ASSERT_EQ(reading.status, Status::not_json) << text;
    ASSERT_TRUE(reading.error_position) << text;
    EXPECT_EQ(reading.error_position->line, position.line) << text;
    EXPECT_EQ(reading.error_position->column, position.column) << text;
  }
}

TEST(ReadBank, KeepsFileOrderAndDecodesEveryField) {
  const BankReading reading = read_bank_text(
      "[" + question_json("first") + ",\n " +
      R"({"explanation": "\u89e3\u8aac", "answer": "\"b\"", "options": ["a\n", "\"b\""], "text": "caf\u00e9 \ud83c\udf1f"})" +
      ", " + question_json("third") + "]");
  ASSERT_EQ(reading.status, Status::loaded);
  const std::vector<Question>& bank = reading.bank.questions;
  ASSERT_EQ(bank.size(), 3u);
  EXPECT_EQ(bank[0].text, "first");
  EXPECT_EQ(bank[1].text, "café 🌟");
  EXPECT_EQ(bank[1].options, (std::vector<std::string_view>{"a\n", "\"b\""}));
  EXPECT_EQ(bank[1].answer, "\"b\"");
  EXPECT_EQ(bank[1].explanation, "解説");
  EXPECT_EQ(bank[2].text, "third");
}

TEST(ReadBank, AnArrayWithoutElementsIsAnEmptyBank) {
  const BankReading reading = read_bank_text(" [ ] \n");
  EXPECT_EQ(reading.status, Status::loaded);
  EXPECT_TRUE(reading.bank.questions.empty());
}

TEST(ReadBank, TheLaterOfDuplicateMembersCounts) {
  const BankReading reading = read_bank_text(
      R"([{"text": "t", "options": 5, "options": ["x", "y"], "answer": "x", "answer": "y", "explanation": "e"},)"
      R"( {"text": "t", "options": ["a", "b", "c"], "options": ["x"], "answer": "x", "explanation": "e"}])");
  ASSERT_EQ(reading.status, Status::loaded);
  EXPECT_EQ(reading.bank.questions[0].answer, "y");
  EXPECT_EQ(reading.bank.questions[0].options, (std::vector<std::string_view>{"x", "y"}));
  EXPECT_EQ(reading.bank.questions[1].options, (std::vector<std::string_view>{"x"}));
  const BankReading replaced =
      read_bank_text(R"([{"text": "t", "options": ["x"], "options": "x", "answer": "x", "explanation": "e"}])");
  ASSERT_EQ(replaced.status, Status::not_questions);
  EXPECT_EQ(replaced.problems.front().description, "登録番号 #0 の問題の \"options\" が文字列の配列ではありません。");
}

TEST(ReadBank, ReadsValuesNestedAsDeepAsAllowed) {
  const std::string deep = std::string(json::MAX_DEPTH - 1, '[') + std::string(json::MAX_DEPTH - 1, ']');
  const BankReading reading = read_bank_text("[" + question_json("q", R"(, "z": )" + deep) + "]");
  ASSERT_EQ(reading.status, Status::loaded);
  EXPECT_EQ(reading.bank.questions.size(), 1u);
}

// Each pair: two entries that differ, or agree, only in their further members.
TEST(ReadBank, FurtherMembersTakePartInEqualityByValue) {
  const std::vector<std::pair<std::string, std::string>> equal = {
      {R"(, "n": 1)", R"(, "n": 1.0)"},
      {R"(, "n": 1e0)", R"(, "n": 10E-1)"},
      {R"(, "a": 1, "b": [true, null])", R"(, "b": [true, null], "a": 1)"},
      {R"(, "o": {"x": 1, "y": "\u0041"})", R"(, "o": {"y": "A", "x": 1})"},
      {R"(, "o": {"x": 2, "x": 1})", R"(, "o": {"x": 1})"},
      {R"(, "n": 3, "n": 1)", R"(, "n": 1)"},
      {R"(, "big": 123456789012345678901234567890)", R"(, "big": 1.23456789012345678901234567890e29)"},
  };
  const std::vector<std::pair<std::string, std::string>> different = {
      {"", R"(, "id": 1)"},
      {R"(, "id": 1)", R"(, "id": 2)"},
      {R"(, "id": 1)", R"(, "id": "1")"},
      {R"(, "big": 123456789012345678901234567890)", R"(, "big": 123456789012345678901234567891)"},
      {R"(, "a": [1, 2])", R"(, "a": [2, 1])"},
      {R"(, "a": {})", R"(, "a": [])"},
      {R"(, "a": null)", R"(, "a": false)"},
      {R"(, "a": "")", R"(, "b": "")"},
  };
  for (const auto& [cases, expect_equal] : {std::pair{&equal, true}, std::pair{&different, false}}) {
    for (const auto& [left, right] : *cases) {
      const BankReading reading =
          read_bank_text("[" + question_json("q", left) + "," + question_json("q", right) + "]");
      ASSERT_EQ(reading.status, Status::loaded) << left << " / " << right;
      EXPECT_EQ(reading.bank.questions[0] == reading.bank.questions[1], expect_equal) << left << " / " << right;
    }
  }
}

TEST(ReadBank, OutlivesTheTextItWasReadFrom) {
  QuestionBank bank;
  {
    std::string text = "[" + question_json("kept") + "]";
    bank = read_bank_text(text).bank;
    text.assign(text.size(), 'x');
  }
  ASSERT_EQ(bank.questions.size(), 1u);
  EXPECT_EQ(bank.questions[0].text, "kept");
}

class LoadQuestions : public ::testing::Test {
 protected:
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
  for (const std::string content : {"", "\xEF\xBB\xBF[]", "[\"\xff\"]", "[1,]"}) {
    folder.write("new_questions.json", content);
    EXPECT_EQ(load(0), "❌ new_questions.json の読み込みに失敗しました。\n") << content;
  }
  std::filesystem::remove(folder.path() / "new_questions.json");
  std::filesystem::create_directory(folder.path() / "new_questions.json");
  EXPECT_EQ(load(0), "❌ new_questions.json の読み込みに失敗しました。\n");
}

TEST_F(LoadQuestions, RefusesABankTooLargeForTheParserWithoutReadingIt) {
  folder.write("new_questions.json", "");
  std::filesystem::resize_file(folder.path() / "new_questions.json", std::uintmax_t{5} << 30);
  EXPECT_EQ(load(0), "❌ new_questions.json の読み込みに失敗しました。\n");
}

TEST_F(LoadQuestions, ReadsLargeBanksWhole) {
  // Large enough for the buffer's huge-page path.
  std::string text = "[";
  constexpr std::size_t count = 40000;
  for (std::size_t i = 0; i < count; ++i) text += (i ? "," : "") + question_json("question " + std::to_string(i));
  ASSERT_GE(text.size(), std::size_t{2} << 20);
  folder.write("new_questions.json", text + "]");
  std::ostringstream out;
  const QuestionBank bank = load_questions_from_package("new_questions.json", out);
  ASSERT_EQ(bank.questions.size(), count);
  EXPECT_EQ(bank.questions.back().text, "question 39999");
  EXPECT_EQ(out.str(), "");
}

TEST_F(LoadQuestions, NamesTheFirstBadEntryOnASecondLine) {
  folder.write("new_questions.json", "[" + question_json("a") + ", [], 7]");
  EXPECT_EQ(load(0),
            "❌ new_questions.json の読み込みに失敗しました。\n"
            "❌ 登録番号 #1 の問題がオブジェクトではありません。\n");
}

TEST_F(LoadQuestions, AnEmptyListSaysNothing) {
  folder.write("new_questions.json", "[]");
  EXPECT_EQ(load(0), "");
}

struct PositionCase {
  std::string text;
  std::optional<std::size_t> position;
};

class ReadSavedPosition : public ::testing::TestWithParam<PositionCase> {};

TEST_P(ReadSavedPosition, IsANonNegativeWholeNumberUnderLastIndex) {
  EXPECT_EQ(read_saved_position(GetParam().text), GetParam().position) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReadSavedPosition,
    ::testing::Values(
        PositionCase{R"({"last_index": 7})", 7}, PositionCase{R"({"x": [1, {}], "last_index": 7})", 7},
        PositionCase{R"({"last_index": 3, "last_index": 7})", 7},
        PositionCase{R"({"last_index": "a", "last_index": 7})", 7},
        PositionCase{" \n{ \"last_index\" :\t120 }\r\n", 120}, PositionCase{R"({"last_index": 0})", 0},
        PositionCase{R"({"last_index": 18446744073709551615})", 18446744073709551615u},
        PositionCase{R"({"last_index": 18446744073709551616})", std::nullopt},
        PositionCase{R"({"last_index": 7, "last_index": 5.0})", std::nullopt},
        PositionCase{R"({"last_index": -1})", std::nullopt}, PositionCase{R"({"last_index": -0})", std::nullopt},
        PositionCase{R"({"last_index": 5.0})", std::nullopt}, PositionCase{R"({"last_index": 1e2})", std::nullopt},
        PositionCase{R"({"last_index": "5"})", std::nullopt}, PositionCase{R"({"last_index": true})", std::nullopt},
        PositionCase{R"({"last_index": null})", std::nullopt}, PositionCase{R"({"last_index": [5]})", std::nullopt},
        PositionCase{R"({"last_index": {}})", std::nullopt}, PositionCase{"{}", std::nullopt},
        PositionCase{"[5]", std::nullopt}, PositionCase{"5", std::nullopt}, PositionCase{"", std::nullopt},
        PositionCase{"\xEF\xBB\xBF{\"last_index\": 7}", std::nullopt},
        PositionCase{R"({"last_index": 7} x)", std::nullopt}, PositionCase{R"({"last_index": 7}})", std::nullopt},
        PositionCase{R"({"last_index": 7, "x": tru})", std::nullopt},
        PositionCase{R"({"last_index": 07})", std::nullopt},
        PositionCase{"{\"last_index\": 7, \"x\": \"\xff\"}", std::nullopt},
        // Deeper than any value is read: no position, and no crash however deep.
        PositionCase{R"({"last_index": 5, "z": )" + std::string(2000, '[') + std::string(2000, ']') + "}",
                     std::nullopt},
        PositionCase{R"({"last_index": 5, "z": )" + std::string(40000, '{') + "}", std::nullopt}));

class ProgressFile : public ::testing::Test {
 protected:
  InTempDir folder;
};

const SavedPosition NO_POSITION{0, true};
const SavedPosition UNREADABLE{0, false};

TEST_F(ProgressFile, ReadingCreatesTheDataFolderButNoFile) {
  EXPECT_EQ(load_last_index(), NO_POSITION);
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "Quillomere"));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / LAST_INDEX_FILE));
}

TEST_F(ProgressFile, SavesTheExactBytesAndReadsThemBack) {
  ASSERT_TRUE(save_last_index(5));
  EXPECT_EQ(folder.read(LAST_INDEX_FILE), R"({"last_index": 5})");
  ASSERT_TRUE(save_last_index(12));
  EXPECT_EQ(folder.read(LAST_INDEX_FILE), R"({"last_index": 12})");
  EXPECT_EQ(load_last_index(), (SavedPosition{12, true}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path() / DATA_FOLDER), {}), 1)
      << "only the progress file remains in the data folder";
}

TEST_F(ProgressFile, KeepsAPositionBeyondTheBankForTheCallerToReset) {
  folder.write(LAST_INDEX_FILE, R"({"last_index": 100})");
  EXPECT_EQ(load_last_index(), (SavedPosition{100, true}));
}

TEST_F(ProgressFile, TextWithoutAPositionGivesZeroAndMayBeReplaced) {
  folder.write(LAST_INDEX_FILE, "{\"last_index\": 7, \"\xff\": 1}");
  EXPECT_EQ(load_last_index(), NO_POSITION);
  // Far beyond the bound: not read at all, so it costs nothing however large.
  std::filesystem::resize_file(folder.path() / LAST_INDEX_FILE, std::uintmax_t{64} << 30);
  EXPECT_EQ(load_last_index(), NO_POSITION);
  folder.write(LAST_INDEX_FILE, R"({"last_index": 7})" + std::string(4096, ' '));
  EXPECT_EQ(load_last_index(), NO_POSITION);
}

TEST_F(ProgressFile, AFileThatCannotBeReadGivesZeroButMustBeKept) {
  std::filesystem::create_directories(folder.path() / DATA_FOLDER);
  ASSERT_EQ(::mkfifo((folder.path() / LAST_INDEX_FILE).c_str(), 0600), 0);
  EXPECT_EQ(load_last_index(), UNREADABLE);
  std::filesystem::remove(folder.path() / LAST_INDEX_FILE);
  std::filesystem::create_directory(folder.path() / LAST_INDEX_FILE);
  EXPECT_EQ(load_last_index(), UNREADABLE);
}

TEST_F(ProgressFile, APlainFileNamedLikeTheDataFolderIsLeftAloneAndSavingFails) {
  folder.write("Quillomere", "mine");
  EXPECT_EQ(load_last_index(), NO_POSITION);
  EXPECT_FALSE(save_last_index(5));
  EXPECT_EQ(folder.read("Quillomere"), "mine");
}

TEST_F(ProgressFile, AFailedSaveLeavesNoTemporaryFile) {
  ASSERT_TRUE(save_last_index(5));
  // A folder in the file's place makes the final rename fail.
  std::filesystem::remove(folder.path() / LAST_INDEX_FILE);
  std::filesystem::create_directories(folder.path() / LAST_INDEX_FILE / "keep");
  EXPECT_FALSE(save_last_index(10));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path() / DATA_FOLDER), {}), 1);
}

}  // namespace
}  // namespace quillomere
