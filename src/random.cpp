#include "random.hpp"

#include <algorithm>
#include <array>

namespace quillomere {

RandomEngine make_random_engine() {
  std::random_device device;
  std::array<std::random_device::result_type, 8> words{};
  for (auto& word : words) word = device();
  std::seed_seq seed(words.begin(), words.end());
  return RandomEngine(seed);
}

std::vector<std::size_t> draw_distinct(std::size_t n, std::size_t k, RandomEngine& engine) {
  // Floyd's selection picks every k-subset with equal chance; the shuffle then makes
  // every order of it equally likely.
  std::vector<std::size_t> positions;
  positions.reserve(k);
  for (std::size_t j = n - k; j < n; ++j) {
    const std::size_t t = std::uniform_int_distribution<std::size_t>(0, j)(engine);
    positions.push_back(std::ranges::find(positions, t) == positions.end() ? t : j);
  }
  std::ranges::shuffle(positions, engine);
  return positions;
}

}  // namespace quillomere
