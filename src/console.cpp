#include "console.hpp"

#include <istream>
#include <ostream>

namespace quillomere {

void print_line(Console& console, std::string_view text) { console.out << text << '\n'; }

std::optional<std::string> prompt_line(Console& console, std::string_view prompt) {
  console.out << prompt << std::flush;
  std::string line;
  if (!std::getline(console.in, line)) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace quillomere
