// Writes a generated bank for the whole-program benchmarks.
// Usage: quillomere_make_bank COUNT OUTPUT
#include <charconv>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <iostream>

#include "bank_generator.hpp"

int main(int argc, char** argv) {
  std::size_t count = 0;
  // end marks the terminator of COUNT, so from_chars must consume the whole argument, and a reply
  // such as "12x" or a sign is refused.
  const char* const end = argc == 3 ? argv[1] + std::strlen(argv[1]) : nullptr;
  if (argc != 3 || std::from_chars(argv[1], end, count).ptr != end) {
    std::cerr << "usage: quillomere_make_bank COUNT OUTPUT\n";
    return 2;
  }
  std::ofstream out(argv[2], std::ios::binary);
  out << quillomere::bench::generated_bank(count);
  // Closing flushes the buffer before the state is checked, so a failed open and a late write
  // error both end in the message.
  out.close();
  if (!out) {
    std::cerr << "quillomere_make_bank: cannot write " << argv[2] << '\n';
    return 1;
  }
  return 0;
}
