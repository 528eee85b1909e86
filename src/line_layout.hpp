// Laying out text for a terminal: lines no wider than it, broken only where Unicode line
// breaking allows, with widths counted in terminal columns.
#pragma once

#include <unicode/uversion.h>

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

U_NAMESPACE_BEGIN
class BreakIterator;
U_NAMESPACE_END

namespace quillomere {

// Continuation lines begin with this many spaces, fewer where a word needs the room.
inline constexpr std::size_t CONTINUATION_INDENT = 2;

// The columns that a terminal gives `text`: two for East Asian Wide and Fullwidth
// characters and for emoji (an emoji presentation sequence such as "⚠️" included), none
// for combining marks, default-ignorable characters (ZWJ, U+FE0F) and controls, one for
// anything else, an ill-formed byte included.
std::size_t column_width(std::string_view text);

// One line as printed: `indent` spaces, then `text`, a piece of the text laid out.
struct PrintedLine {
  std::size_t indent = 0;
  std::string_view text;

  bool operator==(const PrintedLine&) const = default;
};

// Breaks lines where UAX #14 allows it, by Japanese rules: closing brackets, "。", "、"
// and small kana never begin a line. Holds one ICU line break iterator for all texts.
class LineBreaker {
 public:
  LineBreaker();
  ~LineBreaker();
  LineBreaker(const LineBreaker&) = delete;
  LineBreaker& operator=(const LineBreaker&) = delete;
  LineBreaker(LineBreaker&&) = delete;
  LineBreaker& operator=(LineBreaker&&) = delete;

  // `text` as lines for a terminal `columns` wide; the lines' pieces view `text`. A line
  // feed in the text ends a line. A line wider than the terminal is broken at the last
  // opportunity that fits; the break takes the place of a space before it, if there is
  // one, and the next line begins after CONTINUATION_INDENT spaces. A run without any
  // opportunity that is wider than the terminal by itself is cut where the line is full.
  // Without ICU's line-breaking data, and for a line beyond ICU's 32-bit offsets, every
  // line stays whole.
  std::vector<PrintedLine> lay_out(std::string_view text, std::size_t columns);

 private:
  struct Fit;
  void lay_out_line(std::string_view line, std::size_t columns, std::vector<PrintedLine>& lines);
  Fit furthest_fit(std::string_view line, std::size_t start, std::size_t room);
  std::size_t next_break(std::size_t position, std::size_t end);

  std::unique_ptr<icu::BreakIterator> iterator_;
};

}  // namespace quillomere
