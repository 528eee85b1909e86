#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "bank_file.hpp"
#include "line_layout.hpp"
#include "temp_dir.hpp"

namespace quillomere {
namespace {

TEST(ColumnWidth, CountsTerminalColumns) {
  const struct {
    std::string_view text;
    std::size_t columns;
  } cases[] = {
      {"", 0},
      {"review the -------.", 19},
      {"あいう", 6},                      // wide
      {"Ｑ１", 4},                        // fullwidth
      {"ｱｲｳ", 3},                         // halfwidth katakana
      {"\u3000", 2},                      // the ideographic space
      {"「」。、", 8},                    // full-width punctuation
      {"📘 解説: ", 9},                    // an emoji of its own
      {"⚠️ 無効", 7},               // U+26A0 U+FE0F: an emoji presentation sequence
      {"⚠ ", 2},                          // the same sign as text
      {"©\uFE0F", 2},                     // any emoji character before U+FE0F
      {"a\uFE0F", 1},                     // U+FE0F after a letter adds nothing
      {"cafe\u0301", 4},                  // a combining mark
      {"\U0001F468\u200D\U0001F469", 4},  // ZWJ
      {"\u200B", 0},                      // zero width space, default ignorable
      {"\x1B[2J", 3},                     // a control takes none; what follows it is text
      {"\xFF!", 2},                       // an ill-formed byte shows as one character
      {"한국", 4},
  };
  for (const auto& c : cases) EXPECT_EQ(column_width(c.text), c.columns) << c.text;
}

// The lines as a terminal shows them.
std::string shown(const std::vector<PrintedLine>& lines) {
  std::string result;
  for (bool first = true; const PrintedLine& line : lines) {
    if (!first) result += '\n';
    first = false;
    result += std::string(line.indent, ' ') + std::string(line.text);
  }
  return result;
}

TEST(LayOut, BreaksWhereLineBreakingAllowsAndIndentsWhatFollows) {
  const struct {
    std::string_view text;
    std::size_t columns;
    std::string_view expected;
  } cases[] = {
      {"aaaa bbbb", 9, "aaaa bbbb"},       // exactly as wide as the terminal
      {"aaaa bbbbb", 9, "aaaa\n  bbbbb"},  // one column more: the space gives way
      {"aa bb cc dd ee", 5, "aa bb\n  cc\n  dd\n  ee"},
      {"by 300 firms.", 10, "by 300\n  firms."},          // the full stop stays with its word
      {"on December 31 at", 13, "on December\n  31 at"},  // and a number stays whole
      {"to ------- it", 8, "to\n -------\n  it"},         // the blank is whole; the indent gives room
      {"あいうえ。かき", 8, "あいう\n  え。か\n  き"},    // 。 never begins a line
      // 】 and ェ stay with what comes before them, 「 with what comes after it
      {"【訳】ヴェルリス「テスト」で", 9, "【訳】\n  ヴェル\n  リス\n  「テス\n  ト」で"},
      {"ああちょっと", 6, "ああ\nちょっ\n  と"},               // small kana stay with the kana before
      {"see abcdefghijkl", 6, "see\n  abcd\n  efgh\n  ijkl"},  // no opportunity: cut where the line is full
      {"ッッッッッ", 5, "ッッ\n  ッ\n ッッ"},                  // a cut never halves a wide character
      {"e\u0301e\u0301e\u0301e\u0301", 2, "e\u0301e\u0301\ne\u0301e\u0301"},  // nor parts a mark from its letter
      {"ああ", 1, "あ\nあ"},                                                  // wider than the terminal by itself
      {"a  b", 2, "a \nb"},                                                   // the break takes the place of one space
      {"ab\ncd ef", 4, "ab\ncd\n  ef"},                                       // a line feed ends a line
      {"\n📚 モード", 80, "\n📚 モード"},
      {"番号で選択: ", 12, "番号で選択: "},  // a prompt keeps its last space
      {"番号で選択: ", 11, "番号で選\n  択: "},
      {"", 10, ""},
      {"abc", 0, "a\nb\nc"},  // no width is taken as one column
  };
  LineBreaker breaker;
  for (const auto& c : cases) {
    EXPECT_EQ(shown(breaker.lay_out(c.text, c.columns)), c.expected) << c.text << " at " << c.columns;
  }
}

bool begins_with_any(std::string_view text, std::initializer_list<std::string_view> starts) {
  for (const std::string_view start : starts) {
    if (text.starts_with(start)) return true;
  }
  return false;
}

// Every text of the shipped bank at many widths: no line is too wide unless it holds a
// single character, undoing each break gives back the text, and no inserted break falls
// where Japanese layout or the blank forbids it.
TEST(LayOut, KeepsEveryTextOfTheShippedBankWholeAndWithinTheWidth) {
  const BankReading bank = read_bank_text(testing::read_file(testing::SHIPPED_BANK));
  ASSERT_EQ(bank.status, BankReading::Status::loaded);
  std::vector<std::string> texts;
  for (const Question& question : bank.bank.questions) {
    texts.push_back("Q1 [登録番号: #999]: " + std::string(question.text));
    texts.push_back("📘 解説: " + std::string(question.explanation) + "\n");
  }
  LineBreaker breaker;
  std::size_t breaks = 0;
  for (const std::size_t columns : std::to_array<std::size_t>({20, 33, 40, 59, 60, 61, 80, 100})) {
    for (const std::string& text : texts) {
      const std::vector<PrintedLine> lines = breaker.lay_out(text, columns);
      std::string undone(lines.front().text);
      for (std::size_t i = 1; i < lines.size(); ++i) {
        const PrintedLine& before = lines[i - 1];
        const PrintedLine& line = lines[i];
        const char* const after_before = before.text.data() + before.text.size();
        const auto gap = static_cast<std::size_t>(line.text.data() - after_before);
        ASSERT_LE(gap, 1u) << text;
        const std::string_view replaced(after_before, gap);
        if (replaced == "\n") {
          EXPECT_EQ(line.indent, 0u);
        } else {
          ++breaks;
          EXPECT_TRUE(replaced.empty() || replaced == " ") << text;
          EXPECT_LE(line.indent, CONTINUATION_INDENT);
          EXPECT_FALSE(begins_with_any(line.text, {"」", "。", "、", "）", "ょ", "ッ", "ー", " ", "."})) << line.text;
          EXPECT_FALSE(before.text.ends_with('-') && line.text.starts_with('-')) << text;
        }
        EXPECT_LE(line.indent + column_width(line.text), columns) << line.text;
        undone += std::string(replaced) + std::string(line.text);
      }
      ASSERT_EQ(undone, text);
      EXPECT_LE(column_width(lines.front().text), columns);
    }
  }
  EXPECT_GT(breaks, 10'000u);
}

}  // namespace
}  // namespace quillomere
