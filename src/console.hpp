// The learner's console: lines out, prompted lines in.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace quillomere {

struct Console {
  std::istream& in;
  std::ostream& out;
};

// Writes the text and a line end.
void print_line(Console& console, std::string_view text);

// Writes the prompt without a line end, flushes it, and reads one line without its
// "\n" or "\r\n". Gives nothing back when the input has ended.
std::optional<std::string> prompt_line(Console& console, std::string_view prompt);

}  // namespace quillomere
