// The built program on a terminal: the same quiz through a pseudo-terminal and through
// pipes, line for line.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "bank_file.hpp"
#include "line_layout.hpp"
#include "process.hpp"
#include "temp_dir.hpp"

namespace quillomere {
namespace {

using testing::Finished;
using testing::run_program;
using testing::Session;
using testing::TempDir;

const std::string LONG_WORD =
    "Supercalifragilisticexpialidocious"
    "Supercalifragilisticexpialidocious"
    "Supercalifragilisticexpialidocious";
// The blank ends at column 80 of its question line, and begins at column 55 of the next one's.
const std::string BLANK_AT_80 = "All staff members are reminded that new ID badges are ------- on Monday.";
const std::string BLANK_AT_60 = "Visitors to the plant must sign in -------.";
const std::string FULL_WIDTH = [] {
  std::string text;
  for (int i = 0; i < 6; ++i) text += "「いちばん」。「ふたつめ」、「みっつめ」。";
  return text;
}();
constexpr std::array<std::string_view, 3> PROMPTS = {"番号で選択: ", "あなたの答え（番号で入力）: ", "(y/n): "};
const std::string ANSWERS = "1\n1\n1\n1\n1\n1\nn\n";

std::string json_text(std::string_view text) {
  std::string json = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') json += '\\';
    json += c == '\n' ? std::string("\\n") : std::string(1, c);
  }
  return json + "\"";
}

// A question with its answer as its only option, so that the shuffle cannot change what is shown.
std::string entry(std::string_view text, std::string_view explanation) {
  return "{\"text\": " + json_text(text) +
         ", \"options\": [\"right\"], \"answer\": \"right\", \"explanation\": " + json_text(explanation) + "}";
}

// The shipped bank's longest question and longest explanation, a long word without a
// break opportunity, a line of only full-width text, and blanks at the edges.
std::string bank_of_long_lines() {
  const BankReading shipped_bank = read_bank_text(testing::read_file(testing::SHIPPED_BANK));
  const std::vector<Question>& questions = shipped_bank.bank.questions;
  const Question& longest_text =
      *std::ranges::max_element(questions, {}, [](const Question& question) { return column_width(question.text); });
  const Question& longest_explanation = *std::ranges::max_element(
      questions, {}, [](const Question& question) { return column_width(question.explanation); });
  return "[" + entry(longest_text.text, longest_text.explanation) + ",\n" +
         entry(longest_explanation.text, longest_explanation.explanation) + ",\n" +
         entry("The code ------- is " + LONG_WORD + ".", FULL_WIDTH + "\n" + LONG_WORD) + ",\n" +
         entry(BLANK_AT_80, "ok") + ",\n" + entry(BLANK_AT_60, "ok") + "]\n";
}

Finished run_on_terminal(const TempDir& folder, std::optional<unsigned short> columns) {
  Session session(folder.path(), {.terminal_columns = columns});
  session.send(ANSWERS);
  return session.finish();
}

// The lines as the learner sees them: the Enter typed after a prompt ends its line too.
std::vector<std::string> seen_lines(std::string output) {
  for (const std::string_view prompt : PROMPTS) {
    for (std::size_t at = output.find(prompt); at != std::string::npos; at = output.find(prompt, at)) {
      at += prompt.size();
      output.insert(at, "\n");
    }
  }
  std::vector<std::string> lines;
  for (std::size_t begin = 0, end = 0; begin <= output.size(); begin = end + 1) {
    end = std::min(output.find('\n', begin), output.size());
    lines.push_back(output.substr(begin, end - begin));
  }
  return lines;
}

// The terminal's output with every inserted break undone: each line end that the pipe's
// output has not at that place, the indent after it and the space it took the place of.
std::string undo_breaks(std::string_view shown, std::string_view piped, std::size_t& breaks) {
  std::string undone;
  std::size_t p = 0;
  for (std::size_t t = 0; t < shown.size();) {
    if (shown[t] == '\n' && (p >= piped.size() || piped[p] != '\n')) {
      ++breaks;
      ++t;
      for (std::size_t i = 0; i < CONTINUATION_INDENT && t < shown.size() && shown[t] == ' '; ++i) ++t;
      if (p < piped.size() && piped[p] == ' ') undone += piped[p++];
      continue;
    }
    undone += shown[t++];
    ++p;
  }
  return undone;
}

std::size_t count_of(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

TEST(Terminal, BreaksLongLinesWithinTheWidthAndOnlyWhereLineBreakingAllows) {
  TempDir folder;
  const std::string bank = bank_of_long_lines();
  folder.write("new_questions.json", bank);
  const Finished piped = run_program(folder.path(), ANSWERS);
  ASSERT_EQ(piped.exit_status, 0);
  ASSERT_NE(piped.output.find(LONG_WORD), std::string::npos);

  for (const unsigned short columns : std::to_array<unsigned short>({80, 60})) {
    SCOPED_TRACE(std::to_string(columns) + " columns");
    const Finished shown = run_on_terminal(folder, columns);
    EXPECT_EQ(shown.exit_status, 0);
    EXPECT_EQ(shown.errors, "");
    std::size_t breaks = 0;
    EXPECT_EQ(undo_breaks(shown.output, piped.output, breaks), piped.output);
    EXPECT_GT(breaks, 20u);
    for (const std::string& line : seen_lines(shown.output)) {
      EXPECT_LE(column_width(line), columns) << line;
      const std::string_view text = std::string_view(line).substr(std::min(line.find_first_not_of(' '), line.size()));
      for (const std::string_view never_first : {"」", "。", "、"}) EXPECT_FALSE(text.starts_with(never_first)) << line;
    }
    // Every blank of the bank, in its texts and in the shipped explanation that quotes one, shows whole.
    EXPECT_EQ(count_of(shown.output, "-------"), count_of(bank, "-------"));
    EXPECT_EQ(count_of(shown.output, "-------"), count_of(piped.output, "-------"));

    // The word that has no break opportunity is cut where each line is full.
    const std::size_t room = columns - CONTINUATION_INDENT;
    const std::string cut_word = "\n  " + LONG_WORD.substr(0, room) + "\n  " + LONG_WORD.substr(room);
    EXPECT_NE(shown.output.find("Q3 [登録番号: #2]: The code ------- is" + cut_word + ".\n"), std::string::npos);
    EXPECT_NE(shown.output.find("\n" + LONG_WORD.substr(0, columns) + "\n  " + LONG_WORD.substr(columns) + "\n"),
              std::string::npos);
  }
}

TEST(Terminal, KeepsABlankAtTheEdgeWhole) {
  TempDir folder;
  folder.write("new_questions.json", bank_of_long_lines());
  EXPECT_NE(run_on_terminal(folder, 80)
                .output.find(
                    "Q4 [登録番号: #3]: All staff members are reminded that new ID badges are -------\n  on Monday.\n"),
            std::string::npos);
  EXPECT_NE(run_on_terminal(folder, 60)
                .output.find("Q5 [登録番号: #4]: Visitors to the plant must sign in\n"
                             "  -------.\n"),
            std::string::npos);
}

TEST(Terminal, TakesEightyColumnsWhereTheTerminalTellsNone) {
  TempDir folder;
  folder.write("new_questions.json", bank_of_long_lines());
  const Finished untold = run_on_terminal(folder, 0);
  EXPECT_EQ(untold.output, run_on_terminal(folder, 80).output);
  EXPECT_NE(untold.output, run_program(folder.path(), ANSWERS).output);
}

TEST(Terminal, ReadsTheWidthAgainForEveryLine) {
  TempDir folder;
  folder.write("new_questions.json", bank_of_long_lines());
  Session session(folder.path(), {.terminal_columns = 100});
  session.send("1\n");
  const std::string before = session.read_until(PROMPTS[1]);
  session.resize(60);
  session.send(ANSWERS.substr(2));
  const Finished finished = session.finish();
  const std::vector<std::string> lines_before = seen_lines(before);
  EXPECT_TRUE(std::ranges::any_of(lines_before, [](const std::string& line) { return column_width(line) > 60; }));
  for (const std::string& line : seen_lines(finished.output.substr(before.size()))) {
    EXPECT_LE(column_width(line), 60u) << line;
  }
  EXPECT_EQ(finished.exit_status, 0);
}

}  // namespace
}  // namespace quillomere
