// The program's one source of randomness: the engine, and draws of distinct positions.
#pragma once

#include <cstddef>
#include <random>
#include <vector>

namespace quillomere {

using RandomEngine = std::mt19937_64;

// An engine seeded afresh from the operating system's randomness.
RandomEngine make_random_engine();

// k distinct positions of a list of n items (k no larger than n), every selection and
// every order equally likely.
std::vector<std::size_t> draw_distinct(std::size_t n, std::size_t k, RandomEngine& engine);

}  // namespace quillomere
