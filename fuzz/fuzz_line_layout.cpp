// Feeds arbitrary text and widths to the layout for a terminal: undoing the breaks gives
// back the text, and a line of well-formed text is wider than the terminal only where
// its first character alone is.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.hpp"
#include "line_layout.hpp"
#include "text.hpp"

namespace {

// Made once, as the program makes it.
quillomere::LineBreaker& breaker() {
  static quillomere::LineBreaker instance;
  return instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t columns = data[0] % 100;  // 0 is taken as one column
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const bool well_formed = quillomere::valid_utf8_prefix(text) == text.size();
  const std::vector<quillomere::PrintedLine> lines = breaker().lay_out(text, columns);

  FUZZ_CHECK(!lines.empty() && lines.front().indent == 0);
  std::string undone;
  const char* expected_next = text.data();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const quillomere::PrintedLine& line = lines[i];
    if (i > 0) {
      const auto gap = static_cast<std::size_t>(line.text.data() - expected_next);
      FUZZ_CHECK(gap <= 1);
      const std::string_view replaced(expected_next, gap);
      FUZZ_CHECK(replaced.empty() || replaced == " " || replaced == "\n");
      FUZZ_CHECK(replaced != "\n" || line.indent == 0);
      FUZZ_CHECK(line.indent <= quillomere::CONTINUATION_INDENT);
      undone += replaced;
    }
    undone += line.text;
    expected_next = line.text.data() + line.text.size();
    const std::size_t room = std::max<std::size_t>(columns, 1) - line.indent;
    if (well_formed && quillomere::column_width(line.text) > room) {
      const std::size_t first = quillomere::decode_at(line.text, 0).next;
      FUZZ_CHECK(quillomere::column_width(line.text.substr(0, first)) > room);
    }
  }
  FUZZ_CHECK(undone == text);
  return 0;
}
