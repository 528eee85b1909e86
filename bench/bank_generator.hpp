// Banks of generated questions shaped like the shipped ones, for the benchmarks: the one
// generator that both the in-process benchmarks and the whole-program scripts use.
#pragma once

#include <cstddef>
#include <string>

namespace quillomere::bench {

// A bank of `count` questions as JSON text, the same for the same count. Each has an
// English sentence of about 100 characters with one blank, four short options in a
// shuffled order and a Japanese explanation of about 40 characters, so 100,000 questions
// make about 28 MB; almost every sentence differs from the others, as in a real bank.
std::string generated_bank(std::size_t count);

}  // namespace quillomere::bench
