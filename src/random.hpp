// The program's one source of randomness: shuffles and draws of distinct positions.
#pragma once

#include <algorithm>
#include <cstddef>
#include <random>
#include <span>
#include <vector>

namespace quillomere {

using RandomEngine = std::mt19937_64;

// An engine seeded afresh from the operating system's randomness.
RandomEngine make_random_engine();

// k items from k distinct positions of `items` (k no larger than its size), every
// selection and every order equally likely; `items` is left as it was.
template <typename T>
std::vector<T> draw_distinct(std::span<const T> items, std::size_t k, RandomEngine& engine) {
  // Floyd's selection picks every k-subset with equal chance; the shuffle then makes
  // every order of it equally likely.
  const std::size_t n = items.size();
  std::vector<std::size_t> positions;
  positions.reserve(k);
  for (std::size_t j = n - k; j < n; ++j) {
    const std::size_t t = std::uniform_int_distribution<std::size_t>(0, j)(engine);
    positions.push_back(std::ranges::find(positions, t) == positions.end() ? t : j);
  }
  std::ranges::shuffle(positions, engine);
  std::vector<T> drawn;
  drawn.reserve(k);
  for (const std::size_t position : positions) drawn.push_back(items[position]);
  return drawn;
}

}  // namespace quillomere
