#include "random.hpp"

#include <array>

namespace quillomere {

RandomEngine make_random_engine() {
  std::random_device device;
  std::array<std::random_device::result_type, 8> words{};
  for (auto& word : words) word = device();
  std::seed_seq seed(words.begin(), words.end());
  return RandomEngine(seed);
}

}  // namespace quillomere
