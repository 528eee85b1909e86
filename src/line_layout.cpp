#include "line_layout.hpp"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "text.hpp"

namespace quillomere {
namespace {

constexpr UChar32 VARIATION_SELECTOR_16 = 0xFE0F;

// Columns added up code point by code point.
struct ColumnCount {
  std::size_t columns = 0;
  UChar32 one_column_before = -1;  // the code point before, when it took one column

  void add(UChar32 c) {
    const UChar32 before = one_column_before;
    one_column_before = -1;
    // Printable ASCII, most of an English sentence, needs no look-up.
    if (c >= 0x20 && c < 0x7F) {
      ++columns;
      one_column_before = c;
      return;
    }
    if (c < 0) {
      ++columns;  // a terminal shows an ill-formed byte as one replacement character
      return;
    }
    // Text-style emoji such as U+26A0 turn into two-column ones before U+FE0F.
    if (c == VARIATION_SELECTOR_16) {
      if (before >= 0 && u_hasBinaryProperty(before, UCHAR_EMOJI)) ++columns;
      return;
    }
    const auto category = static_cast<UCharCategory>(u_charType(c));
    if (category == U_NON_SPACING_MARK || category == U_ENCLOSING_MARK) return;
    const auto east_asian = static_cast<UEastAsianWidth>(u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH));
    if (east_asian == U_EA_WIDE || east_asian == U_EA_FULLWIDTH || u_hasBinaryProperty(c, UCHAR_EMOJI_PRESENTATION)) {
      columns += 2;
      return;
    }
    if (category == U_CONTROL_CHAR || u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) return;
    ++columns;
    one_column_before = c;
  }
};

// The length of the longest start of `text` within `room` columns, but at least one code
// point; code points of no width stay with the one before them.
std::size_t prefix_within(std::string_view text, std::size_t room) {
  ColumnCount count;
  std::size_t end = 0;
  while (end < text.size()) {
    const Decoded d = decode_at(text, end);
    count.add(d.c);
    if (count.columns > room && end > 0) break;
    end = d.next;
  }
  return end;
}

// ICU's break iterators count in int32_t.
constexpr std::size_t MAX_BREAKABLE_BYTES = std::numeric_limits<int32_t>::max();

}  // namespace

std::size_t column_width(std::string_view text) {
  ColumnCount count;
  for (std::size_t i = 0; i < text.size();) {
    const Decoded d = decode_at(text, i);
    count.add(d.c);
    i = d.next;
  }
  return count.columns;
}

// Where the line that begins at `start` ends best.
struct LineBreaker::Fit {
  std::size_t content_end;        // the line shows [start, content_end)
  std::size_t next_start;         // where the next line begins; `start` when not even one run fits
  std::size_t first_run_columns;  // when not even one run fits: the columns it needs
  bool rest_fits;                 // everything from `start` fits on this line
};

LineBreaker::LineBreaker() {
  UErrorCode status = U_ZERO_ERROR;
  // Strict Japanese line breaking keeps small kana and the prolonged sound mark with the
  // character before them, as the default Japanese rules do not.
  iterator_.reset(icu::BreakIterator::createLineInstance(icu::Locale("ja@lb=strict"), status));
  if (U_FAILURE(status)) iterator_.reset();
}

LineBreaker::~LineBreaker() = default;

std::vector<PrintedLine> LineBreaker::lay_out(std::string_view text, std::size_t columns) {
  columns = std::max<std::size_t>(columns, 1);
  std::vector<PrintedLine> lines;
  for (std::size_t begin = 0;;) {
    const std::size_t end = std::min(text.find('\n', begin), text.size());
    lay_out_line(text.substr(begin, end - begin), columns, lines);
    if (end == text.size()) return lines;
    begin = end + 1;
  }
}

void LineBreaker::lay_out_line(std::string_view line, std::size_t columns, std::vector<PrintedLine>& lines) {
  if (!iterator_ || line.size() > MAX_BREAKABLE_BYTES || column_width(line) <= columns) {
    lines.push_back({0, line});
    return;
  }
  UErrorCode status = U_ZERO_ERROR;
  UText text = UTEXT_INITIALIZER;
  utext_openUTF8(&text, line.data(), static_cast<int64_t>(line.size()), &status);
  iterator_->setText(&text, status);  // the iterator keeps a shallow clone of its own
  utext_close(&text);
  if (U_FAILURE(status)) {
    lines.push_back({0, line});
    return;
  }
  const std::size_t continuation_indent = columns > CONTINUATION_INDENT ? CONTINUATION_INDENT : 0;
  for (std::size_t start = 0, indent = 0;;) {
    Fit fit = furthest_fit(line, start, columns - indent);
    if (fit.rest_fits) {
      lines.push_back({indent, line.substr(start)});
      return;
    }
    if (fit.next_start == start) {
      // A word that fits the terminal but not beside the indent takes some of the indent's room.
      if (fit.first_run_columns <= columns) {
        indent = columns - fit.first_run_columns;
        continue;
      }
      fit.content_end = fit.next_start = start + prefix_within(line.substr(start), columns - indent);
    }
    lines.push_back({indent, line.substr(start, fit.content_end - start)});
    if (fit.next_start == line.size()) return;  // the cut took a last character wider than the terminal
    start = fit.next_start;
    indent = continuation_indent;
  }
}

LineBreaker::Fit LineBreaker::furthest_fit(std::string_view line, std::size_t start, std::size_t room) {
  Fit fit{start, start, 0, false};
  std::size_t columns = 0;  // of [start, position)
  for (std::size_t position = start;;) {
    const std::size_t next = next_break(position, line.size());
    const std::size_t segment_columns = column_width(line.substr(position, next - position));
    const bool at_end = next == line.size();
    const bool replaces_space = !at_end && line[next - 1] == ' ';
    const std::size_t content_columns = columns + segment_columns - (replaces_space ? 1 : 0);
    if (content_columns > room) {
      if (fit.next_start == start) fit.first_run_columns = content_columns;
      return fit;
    }
    if (at_end) {
      fit.rest_fits = true;
      return fit;
    }
    fit.content_end = replaces_space ? next - 1 : next;
    fit.next_start = next;
    columns += segment_columns;
    position = next;
  }
}

std::size_t LineBreaker::next_break(std::size_t position, std::size_t end) {
  const int32_t next = iterator_->following(static_cast<int32_t>(position));
  return next == icu::BreakIterator::DONE ? end : static_cast<std::size_t>(next);
}

}  // namespace quillomere
