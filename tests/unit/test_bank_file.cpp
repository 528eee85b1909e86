/*
 * Tests read_bank_text, which parses bank text into a BankReading. A reading has a status (loaded,
 * not_json or not_questions), the entries that were questions, the problems with their entry
 * numbers and, for not_json, the line and column. The tests cover strict JSON syntax, shape
 * problems per entry, string decoding, duplicate members, nesting depth, equality of further
 * members, the life of the bank after its text, and the problem limit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bank_file.hpp"
#include "bank_json.hpp"
#include "json_read.hpp"

namespace quillomere {
namespace {

using Status = BankReading::Status;

using testing::question_json;
class NotJson : public ::testing::TestWithParam<std::string> {};

TEST_P(NotJson, IsAReadFailure) {
  // A text that is not JSON must leave the bank empty as well.
  const BankReading reading = read_bank_text(GetParam());
  EXPECT_EQ(reading.status, Status::not_json) << GetParam();
  EXPECT_TRUE(reading.bank.questions.empty());
}

// The rejected texts include blank text, a leading byte-order mark, trailing content, trailing
// commas, raw tabs or bad escapes in strings, a lone surrogate, leading zeros, bare decimal
// points, non-JSON literals, invalid UTF-8 bytes and nesting past the limit. The std::string of
// length 6 keeps the embedded NUL that a plain literal would cut off.
INSTANTIATE_TEST_SUITE_P(
    Texts, NotJson,
    ::testing::Values("", "  \n", "\xEF\xBB\xBF[]", "[] x", "[]]", "[1,]", "[1 2]", "[", "[{}", "{\"a\":1,}",
                      "{\"a\" 1}", "[\"a\tb\"]", "[\"\\x\"]", "[\"\\ud800\"]", "[01]", "[1.]", "[-]", "[tru]",
                      "[nulll]", "[NaN]", "[Infinity]", "[\"\xff\"]", "[\"\xc3\"]", "{\"a\": [1,]}", "\"a\" \"b\"",
                      "5 5", "nul", "[" + question_json("q") + "] 1", "[" + question_json("q", R"(, "n": 1e)") + "]",
                      std::string("[\"a\0\"]", 6),
                      // Nesting beyond what is read, however deep.
                      std::string(30000, '[') + std::string(30000, ']'),
                      "[" + question_json("q", R"(, "z": )" + std::string(1500, '[') + std::string(1500, ']')) + "]"));

// Each text is valid JSON but not a question list; only the first problem is compared. In the case
// with two "answer" members, the later null is the one judged.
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
    EXPECT_EQ(reading.status, Status::not_questions) << text;
    if (reading.problems.empty()) continue;  // a failed case must not hide the later ones
    EXPECT_EQ(reading.problems.front().description, description) << text;
  }
}

TEST(ReadBank, ReportsEveryProblemAndKeepsTheEntriesThatAreQuestions) {
  // Entry 2 gets one message per missing or wrong member, in the order text, options, answer,
  // explanation.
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
  // The good entries are kept, so questions[1] is entry 3, not entry 1.
  ASSERT_EQ(reading.bank.questions.size(), 2u);
  EXPECT_EQ(reading.bank.questions[1].text, "also good");
}

TEST(ReadBank, TellsWhereTheTextStopsBeingJson) {
  // Lines and columns count from 1, and a column counts characters, not bytes. In the second case
  // the x is at column 9 because é counts once, though it takes two bytes. In the fourth case \xff
  // is at column 4 after a three-byte character. An unterminated string is reported where it
  // opens.
  const std::vector<std::pair<std::string, TextPosition>> cases = {
      {"[1,\n 2,\n  ]", {3, 3}}, {"[\"ok\",\n\"caf\u00e9\", x]", {2, 9}},
      {"[\n\"a\tb\"]", {2, 3}},  {"[\"\u3042\xff\"]", {1, 4}},
      {"[\n\"open", {2, 1}},     {"\xEF\xBB\xBF[]", {1, 1}},
  };
  for (const auto& [text, position] : cases) {
    const BankReading reading = read_bank_text(text);
    EXPECT_EQ(reading.status, Status::not_json) << text;
    EXPECT_TRUE(reading.error_position) << text;
    if (!reading.error_position) continue;  // a failed case must not hide the later ones
    EXPECT_EQ(reading.error_position->line, position.line) << text;
    EXPECT_EQ(reading.error_position->column, position.column) << text;
  }
}

TEST(ReadBank, KeepsFileOrderAndDecodesEveryField) {
  const BankReading reading = read_bank_text(
      "[" + question_json("first") + ",\n " +
      R"({"explanation": "\u89e3\u8aac", "answer": "\"b\"", "options": ["a\n", "\"b\""], "text": "caf\u00e9 \ud83c\udf1f"})" +
      ", " + question_json("third") +
      // White space after every string, inside and outside of arrays.
      ",\n {\"text\" : \"spaced\" \t, \"options\" : [ \"x\" \n, \"y\"\r\n ] , \"answer\" : \"x\"  , "
      "\"explanation\" : \"e\" \n}]");
  ASSERT_EQ(reading.status, Status::loaded);
  const std::vector<Question>& bank = reading.bank.questions;
  ASSERT_EQ(bank.size(), 4u);
  EXPECT_EQ(bank[0].text, "first");
  EXPECT_EQ(bank[1].text, "café 🌟");
  // options holds string_views, which compare by content.
  EXPECT_EQ(bank[1].options, (std::vector<std::string_view>{"a\n", "\"b\""}));
  EXPECT_EQ(bank[1].answer, "\"b\"");
  EXPECT_EQ(bank[1].explanation, "解説");
  EXPECT_EQ(bank[2].text, "third");
  EXPECT_EQ(bank[3].text, "spaced");
  EXPECT_EQ(bank[3].options, (std::vector<std::string_view>{"x", "y"}));
  EXPECT_EQ(bank[3].answer, "x");
  EXPECT_EQ(bank[3].explanation, "e");
}

TEST(ReadBank, AnArrayWithoutElementsIsAnEmptyBank) {
  const BankReading reading = read_bank_text(" [ ] \n");
  EXPECT_EQ(reading.status, Status::loaded);
  EXPECT_TRUE(reading.bank.questions.empty());
}

TEST(ReadBank, TheLaterOfDuplicateMembersCounts) {
  // For a repeated member the last occurrence counts, even when an earlier one had the wrong type.
  const BankReading reading = read_bank_text(
      R"([{"text": "t", "options": 5, "options": ["x", "y"], "answer": "x", "answer": "y", "explanation": "e"},)"
      R"( {"text": "t", "options": ["a", "b", "c"], "options": ["x"], "answer": "x", "explanation": "e"}])");
  ASSERT_EQ(reading.status, Status::loaded);
  EXPECT_EQ(reading.bank.questions[0].answer, "y");
  EXPECT_EQ(reading.bank.questions[0].options, (std::vector<std::string_view>{"x", "y"}));
  EXPECT_EQ(reading.bank.questions[1].options, (std::vector<std::string_view>{"x"}));
  const BankReading replaced =
      read_bank_text(R"([{"text": "t", "options": ["x"], "options": "x", "answer": "x", "explanation": "e"}])");
  // The reverse also holds: a wrong-typed later "options" replaces a good one and makes the entry
  // a problem.
  ASSERT_EQ(replaced.status, Status::not_questions);
  EXPECT_EQ(replaced.problems.front().description, "登録番号 #0 の問題の \"options\" が文字列の配列ではありません。");
}

// The bank's array is level 1 and an entry level 2, so a member holds MAX_DEPTH - 2 more.
TEST(ReadBank, BoundsTheNestingOfTheWholeDocument) {
  // With MAX_DEPTH - 2 member levels, the deepest array sits exactly at MAX_DEPTH and loads; one
  // level more rejects the whole text as not JSON, not as a bad entry.
  const auto bank_nested = [](std::size_t member_levels) {
    const std::string deep = std::string(member_levels, '[') + std::string(member_levels, ']');
    return read_bank_text("[" + question_json("q", R"(, "z": )" + deep) + "]");
  };
  const BankReading deepest = bank_nested(json::MAX_DEPTH - 2);
  ASSERT_EQ(deepest.status, Status::loaded);
  EXPECT_EQ(deepest.bank.questions.size(), 1u);
  EXPECT_EQ(bank_nested(json::MAX_DEPTH - 1).status, Status::not_json);
  EXPECT_EQ(bank_nested(json::MAX_DEPTH).status, Status::not_json);
  // The outer array plus entry_levels nested arrays reach 1 + entry_levels levels: MAX_DEPTH - 1
  // of them is still JSON but not questions, and MAX_DEPTH goes past the limit.
  const auto entry_nested = [](std::size_t entry_levels) {
    return read_bank_text("[" + std::string(entry_levels, '[') + std::string(entry_levels, ']') + "]").status;
  };
  EXPECT_EQ(entry_nested(json::MAX_DEPTH - 1), Status::not_questions);
  EXPECT_EQ(entry_nested(json::MAX_DEPTH), Status::not_json);
}

// Each pair: two entries that differ, or agree, only in their further members.
TEST(ReadBank, FurtherMembersTakePartInEqualityByValue) {
  // Numbers are equal by value (1 and 1.0, 1e0 and 10E-1), member order does not matter, and
  // duplicates compare after the later one wins. The 30-digit integer equals its exponent form yet
  // differs from the integer one above it, so large numbers have to compare exactly.
  const std::vector<std::pair<std::string, std::string>> equal = {
      {R"(, "n": 1)", R"(, "n": 1.0)"},
      {R"(, "n": 1e0)", R"(, "n": 10E-1)"},
      {R"(, "a": 1, "b": [true, null])", R"(, "b": [true, null], "a": 1)"},
      {R"(, "o": {"x": 1, "y": "\u0041"})", R"(, "o": {"y": "A", "x": 1})"},
      {R"(, "o": {"x": 2, "x": 1})", R"(, "o": {"x": 1})"},
      {R"(, "n": 3, "n": 1)", R"(, "n": 1)"},
      {R"(, "big": 123456789012345678901234567890)", R"(, "big": 1.23456789012345678901234567890e29)"},
  };
  // A missing member, a number against a string, a different element order, an object against an
  // array, null against false and a differing member name all make entries unequal.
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
  // Pairs each list with the equality its cases must give.
  for (const auto& [cases, expect_equal] : {std::pair{&equal, true}, std::pair{&different, false}}) {
    for (const auto& [left, right] : *cases) {
      const BankReading reading =
          read_bank_text("[" + question_json("q", left) + "," + question_json("q", right) + "]");
      EXPECT_EQ(reading.status, Status::loaded) << left << " / " << right;
      if (reading.bank.questions.size() != 2) continue;  // a failed case must not hide the later ones
      EXPECT_EQ(reading.bank.questions[0] == reading.bank.questions[1], expect_equal) << left << " / " << right;
    }
  }
}

TEST(ReadBank, OutlivesTheTextItWasReadFrom) {
  QuestionBank bank;
  {
    std::string text = "[" + question_json("kept") + "]";
    bank = read_bank_text(text).bank;
    // The text is overwritten before the bank is read, so the bank must own the storage its fields
    // refer to.
    text.assign(text.size(), 'x');
  }
  ASSERT_EQ(bank.questions.size(), 1u);
  EXPECT_EQ(bank.questions[0].text, "kept");
}

TEST(ReadBank, KeepsNoMoreProblemsThanItsLimitButChecksTheRestAsJson) {
  // With a limit of two problems, entries 0 and 1 fill it. Examination stops at offset 7, where
  // the question after "[0, 1, " begins, so that question is not read. entry_offsets holds the
  // offsets 1 and 4 of the two reported entries.
  const ReadingLimits two_problems{2, true};
  const BankReading reading = read_bank_text("[0, 1, " + question_json("q") + ", 3]", two_problems);
  ASSERT_EQ(reading.status, Status::not_questions);
  ASSERT_EQ(reading.problems.size(), 2u);
  EXPECT_EQ(reading.problems[1].entry, 1u);
  EXPECT_EQ(reading.unexamined_offset, 7u);
  EXPECT_EQ(reading.entry_offsets, (std::vector<std::size_t>{1, 4}));
  EXPECT_TRUE(reading.bank.questions.empty());
  // The text after the limit is still checked as JSON, so a bad literal there gives not_json.
  EXPECT_EQ(read_bank_text("[0, 1, 2, tru]", two_problems).status, Status::not_json);

  // QUIZ_LIMITS keeps a single problem and records no entry offsets.
  const BankReading first_only = read_bank_text("[0, 1, 2]", QUIZ_LIMITS);
  ASSERT_EQ(first_only.problems.size(), 1u);
  EXPECT_TRUE(first_only.entry_offsets.empty());
}

}  // namespace
}  // namespace quillomere
