#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "console.hpp"
#include "terminal.hpp"

namespace quillomere {
namespace {

// Every reply that one input gives, up to the end of the input.
std::vector<std::pair<Flow, std::string>> replies(const std::string& input) {
  std::istringstream in(input);
  std::ostringstream out;
  Console console{in, out};
  std::vector<std::pair<Flow, std::string>> got;
  for (;;) {
    Reply reply = prompt_line(console, "> ");
    if (reply.flow == Flow::input_ended) return got;
    got.emplace_back(reply.flow, std::move(reply.text));
  }
}

TEST(PromptLine, ReadsLinesUpToTheBoundAndDropsLongerOnesWhole) {
  const std::string longest(MAX_REPLY_BYTES, 'a');
  using Got = std::vector<std::pair<Flow, std::string>>;
  constexpr Flow line = Flow::go_on;
  EXPECT_EQ(replies("1\n\n2\r\n3"), (Got{{line, "1"}, {line, ""}, {line, "2"}, {line, "3"}}));
  EXPECT_EQ(replies(longest + "\r\n" + longest + "\n"), (Got{{line, longest}, {line, longest}}));
  EXPECT_EQ(replies("y" + longest + "\n1\n"), (Got{{line, ""}, {line, "1"}}));
  EXPECT_EQ(replies(longest + "\r\r\n"), (Got{{line, ""}}));
  EXPECT_EQ(replies(std::string(10 * MAX_REPLY_BYTES, '1')), (Got{{line, ""}}));
  EXPECT_EQ(replies(""), Got{});
}

TEST(PromptLine, ShowsThePromptFirstAndTellsWhenItCannot) {
  std::istringstream in("x\n");
  std::ostringstream out;
  Console console{in, out};
  EXPECT_EQ(prompt_line(console, "番号で選択: ").text, "x");
  EXPECT_EQ(out.str(), "番号で選択: ");
  out.setstate(std::ios::badbit);
  EXPECT_EQ(prompt_line(console, "番号で選択: ").flow, Flow::output_failed);
  EXPECT_FALSE(output_flushed(console));
}

// On a terminal each line and prompt is laid out for the width it has when it is
// written; a prompt that fits stays whole, whatever the answer after it.
TEST(PrintLine, LaysOutForTheTerminalsWidthAtEachLine) {
  std::istringstream in("12345\n2\n");
  std::ostringstream out;
  Terminal terminal;
  const std::vector<std::size_t> widths{12, 20, 12, 11};
  std::size_t asked = 0;
  terminal.columns = [&] { return widths.at(asked++); };
  Console console{in, out, &terminal};
  print_line(console, "aaaa bbbb cccc\n");
  print_line(console, "aaaa bbbb cccc");
  EXPECT_EQ(prompt_line(console, "番号で選択: ").text, "12345");
  EXPECT_EQ(prompt_line(console, "番号で選択: ").text, "2");
  EXPECT_EQ(out.str(), "aaaa bbbb\n  cccc\n\naaaa bbbb cccc\n番号で選択: 番号で選\n  択: ");
  EXPECT_EQ(asked, widths.size());
}

}  // namespace
}  // namespace quillomere
