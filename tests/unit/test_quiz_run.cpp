/*
 * Drives run_quiz through play, which feeds scripted replies from a string stream into a Console,
 * captures everything printed, and seeds RandomEngine so option shuffles can be repeated. The
 * tests pin the exact dialogue, the escaping of control characters from the bank, and judging by
 * the option shown on the chosen line. They also cover uniform shuffling, skipping of invalid
 * replies, registration numbers for duplicate entries, the stop when input runs out, and the score
 * thresholds of closing_message.
 */
#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "quiz_run.hpp"

namespace quillomere {
namespace {

// Every test question shares one fixed explanation and an empty last field, the field that the
// registration-number test later changes.
Question make_question(std::string_view text, std::vector<std::string_view> options, std::string_view answer) {
  return Question{text, std::move(options), answer, "解説", ""};
}

// The positions of the whole bank, in its order.
std::vector<std::size_t> every(const std::vector<Question>& bank) {
  // Fills 0, 1, ..., size - 1 so the whole bank is asked in stored order.
  std::vector<std::size_t> positions(bank.size());
  std::iota(positions.begin(), positions.end(), 0);
  return positions;
}

// What one run leaves behind: the full printed text and the Flow that run_quiz returned.
struct Quiz {
  std::string output;
  Flow end;
};

// Asks the entries of `bank` at `questions`.
Quiz play(const std::vector<std::size_t>& questions, const std::vector<Question>& bank, const std::string& replies,
          std::uint64_t seed = 1) {
  std::istringstream in(replies);
  std::ostringstream out;
  Console console{in, out};
  // A fixed seed gives a repeatable shuffle. One-option questions print the same whatever the
  // seed.
  RandomEngine engine(seed);
  const Flow end = run_quiz(questions, bank, console, engine);
  return {out.str(), end};
}

TEST(RunQuiz, PrintsTheWholeDialogueExactly) {
  const std::vector<Question> bank = {make_question("One -------.", {"x"}, "x"),
                                      make_question("Two -------.", {"y"}, "z"),
                                      make_question("Three -------.", {"w"}, "w")};
  // Bank entries 1, 2, 0 are asked in that order. Q numbers count from 1 while the registration
  // number is the bank index. Reply "1" picks y against answer z, so it is wrong. The next reply,
  // padded with ideographic spaces and ending in CRLF, is trimmed and right. "abc" is skipped,
  // which gives a score of 1 / 3 and the lowest closing message.
  const Quiz quiz = play({1, 2, 0}, bank, "1\n\u30001\u3000\r\nabc\n");
  // Every question got a reply line, so the run ends normally rather than with input_ended.
  EXPECT_EQ(quiz.end, Flow::go_on);
  EXPECT_EQ(quiz.output,
            "📝 TOEIC Part 5 穴埋め問題\n\n"
            "Q1 [登録番号: #1]: Two -------.\n"
            "  1. y\n"
            "あなたの答え（番号で入力）: ❌ 不正解。正しい答えは「z」です。\n"
            "📘 解説: 解説\n\n"
            "Q2 [登録番号: #2]: Three -------.\n"
            "  1. w\n"
            "あなたの答え（番号で入力）: ✅ 正解！\n"
            "📘 解説: 解説\n\n"
            "Q3 [登録番号: #0]: One -------.\n"
            "  1. x\n"
            "あなたの答え（番号で入力）: ⚠️ 無効な入力です。スキップします。\n\n"
            "🎯 あなたのスコア: 1 / 3\n"
            "📖 まずは基礎からコツコツと！応援しています！\n");
}

// Nothing of a bank reaches the terminal raw but the line feeds of an explanation.
TEST(RunQuiz, ShowsControlCharactersOfTheBankVisibly) {
  const std::vector<Question> bank = {Question{
      "Clear \x1b[2J -------\a.", {"x\x7f"}, "x\xc2\x85", std::string_view("Line one\nline two\r\x00.", 20), ""}};
  const Quiz quiz = play(every(bank), bank, "1\n");
  EXPECT_EQ(quiz.output,
            "📝 TOEIC Part 5 穴埋め問題\n\n"
            "Q1 [登録番号: #0]: Clear \\u001B[2J -------\\u0007.\n"
            "  1. x\\u007F\n"
            "あなたの答え（番号で入力）: ❌ 不正解。正しい答えは「x\\u0085」です。\n"
            "📘 解説: Line one\nline two\\u000D\\u0000.\n\n"
            "🎯 あなたのスコア: 0 / 1\n"
            "📖 まずは基礎からコツコツと！応援しています！\n");
}

// The option printed on the chosen line is the one judged, whatever the shuffle did.
TEST(RunQuiz, JudgesTheOptionShownOnTheChosenLine) {
  const std::vector<Question> bank = {make_question("Q", {"a", "b", "c", "d"}, "c")};
  // Across 20 seeds and all four replies, the answer c lands on differing lines. The correct mark
  // must appear exactly when the reply's own line shows c.
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    for (const char* reply : {"1", "2", "3", "4"}) {
      const Quiz quiz = play(every(bank), bank, std::string(reply) + "\n", seed);
      const std::string chosen_line = std::string("  ") + reply + ". c\n";
      const bool shown_right = quiz.output.find(chosen_line) != std::string::npos;
      EXPECT_EQ(quiz.output.find("✅ 正解！") != std::string::npos, shown_right) << quiz.output;
    }
  }
}

// A single engine is reused for 6000 runs, so each run draws a new order. Reply 9 is invalid, so
// only the printed listing matters. Three options have 6 orders, each expected about 1000 times
// within 120.
TEST(RunQuiz, ShufflesEveryShowingUniformlyAndLeavesTheBankAsStored) {
  const std::vector<Question> bank = {make_question("Q", {"a", "b", "c"}, "a")};
  std::istringstream in;
  std::ostringstream out;
  Console console{in, out};
  RandomEngine engine(3);
  std::map<std::string, int> orders;
  constexpr int showings = 6000;
  for (int i = 0; i < showings; ++i) {
    // The previous run read the stream to its end. Without clearing the end-of-file state, the
    // refilled text could not be read.
    in.clear();
    in.str("9\n");
    out.str("");
    run_quiz(every(bank), bank, console, engine);
    const std::string text = out.str();
    // "  k. " is 5 bytes, so the byte after it is the first letter of the option shown on line k.
    // This works only because each option is one ASCII letter.
    const auto at = [&](char k) { return text[text.find(std::string("  ") + k + ". ") + 5]; };
    ++orders[{at('1'), at('2'), at('3')}];
  }
  ASSERT_EQ(orders.size(), 6u);
  for (const auto& [order, count] : orders) EXPECT_NEAR(count, showings / 6, 120) << order;
  // After all the runs the stored options keep their order, so shuffling never reorders the bank
  // itself.
  EXPECT_EQ(bank[0].options, (std::vector<std::string_view>{"a", "b", "c"}));
}

TEST(RunQuiz, SkipsRepliesThatNameNoListedChoice) {
  const std::vector<Question> bank = {make_question("Q", {"a", "b", "c", "d"}, "a")};
  // None of these names a choice among four. The skip message must be followed straight by the
  // blank line and the score, with no explanation line printed.
  for (const char* reply : {"0", "-1", "5", "", "1.0", "one", "1 2", "\xff"}) {
    const Quiz quiz = play(every(bank), bank, std::string(reply) + "\n");
    EXPECT_NE(
        quiz.output.find(
            "あなたの答え（番号で入力）: ⚠️ 無効な入力です。スキップします。\n\n🎯"),
        std::string::npos)
        << reply;
    EXPECT_EQ(quiz.output.find("📘"), std::string::npos) << reply;
  }
}

TEST(RunQuiz, JudgesByExactTextAgainstTheStoredAnswer) {
  // No option equals the answer: every reply is wrong.
  const std::vector<Question> none = {make_question("Q", {"a ", "A"}, "a")};
  for (const char* reply : {"1", "2"}) {
    EXPECT_NE(play(every(none), none, std::string(reply) + "\n").output.find("❌ 不正解。正しい答えは「a」です。"),
              std::string::npos);
  }
  // Two options equal the answer: either is right.
  const std::vector<Question> twice = {make_question("Q", {"a", "a"}, "a")};
  for (const char* reply : {"1", "2"}) {
    EXPECT_NE(play(every(twice), twice, std::string(reply) + "\n").output.find("✅ 正解！"), std::string::npos);
  }
  // No options at all: the question is skipped.
  const std::vector<Question> empty = {make_question("Q", {}, "a")};
  // With no options, even "1" names no listed choice.
  EXPECT_NE(play(every(empty), empty, "1\n").output.find("⚠️ 無効な入力です。スキップします。"),
            std::string::npos);
}

TEST(RunQuiz, IdenticalEntriesShowTheFirstOnesRegistrationNumber) {
  const std::vector<Question> bank = {make_question("A", {"x"}, "x"), make_question("B", {"x"}, "x"),
                                      make_question("B", {"x"}, "x")};
  // Entry 2 equals entry 1 in every field, so the number shown is #1, the first matching index,
  // rather than #2.
  const Quiz quiz = play({2}, bank, "1\n");
  EXPECT_NE(quiz.output.find("Q1 [登録番号: #1]: B"), std::string::npos);
  Question marked = bank[2];
  // Changing this one field makes entry 2 distinct, so it shows its own index.
  marked.other_members = "s2:id#1e0;";
  const std::vector<Question> distinct = {bank[0], bank[1], marked};
  EXPECT_NE(play({2}, distinct, "1\n").output.find("Q1 [登録番号: #2]: B"), std::string::npos);
}

TEST(RunQuiz, StopsWithoutScoreWhenTheInputEnds) {
  const std::vector<Question> bank = {make_question("A", {"x"}, "x"), make_question("B", {"x"}, "x")};
  // Two questions and only one reply line. The second prompt finds no input, so the run returns
  // input_ended and prints no score or closing message.
  const Quiz quiz = play(every(bank), bank, "1\n");
  EXPECT_EQ(quiz.end, Flow::input_ended);
  EXPECT_TRUE(quiz.output.ends_with("Q2 [登録番号: #1]: B\n  1. x\nあなたの答え（番号で入力）: "));
}

TEST(ClosingMessage, FollowsTheScoreRules) {
  const std::string perfect = "🌟 パーフェクト！素晴らしい英語力です！";
  const std::string close = "👍 かなりの実力者ですね！あと少しで満点です！";
  const std::string good = "💪 よく頑張りました！継続は力なり！";
  const std::string start = "📖 まずは基礎からコツコツと！応援しています！";
  // Maps each question count to the expected message for scores 0 through count. For example, with
  // 5 questions, scores 0 to 2 give start, 3 gives good, 4 gives close and 5 gives perfect.
  // Perfect appears only at full marks.
  const std::map<std::size_t, std::vector<std::string>> by_count = {
      {1, {start, perfect}},
      {2, {start, good, perfect}},
      {3, {start, start, good, perfect}},
      {4, {start, start, good, good, perfect}},
      {5, {start, start, start, good, close, perfect}},
  };
  for (const auto& [count, messages] : by_count) {
    for (std::size_t score = 0; score <= count; ++score) {
      EXPECT_EQ(closing_message(score, count), messages[score]) << score << " / " << count;
    }
  }
}

}  // namespace
}  // namespace quillomere
