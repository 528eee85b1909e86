// The whole-process floor: a program that only reads a bank, parses it and builds the
// records, for the benchmarks to set the quiz's whole session beside.
// Usage: quillomere_floor BANK
#include <iostream>

#include "floor.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: quillomere_floor BANK\n";
    return 2;
  }
  const auto bank = quillomere::bench::floor_read(argv[1]);
  return bank && !bank->questions.empty() ? 0 : 1;
}
