#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <set>
#include <vector>

#include "random.hpp"

namespace quillomere {
namespace {

TEST(DrawDistinct, DrawsDistinctItemsAndLeavesTheListAlone) {
  RandomEngine engine(7);
  std::vector<int> items(20);
  std::iota(items.begin(), items.end(), 0);
  const std::vector<int> before = items;
  for (const std::size_t k : {0u, 1u, 5u, 20u}) {
    const std::vector<int> drawn = draw_distinct(std::span<const int>(items), k, engine);
    EXPECT_EQ(drawn.size(), k);
    EXPECT_EQ(std::set<int>(drawn.begin(), drawn.end()).size(), k);
  }
  EXPECT_EQ(items, before);
}

// Every ordered pair of distinct items from four (12 of them) is about equally likely:
// a draw that kept list order would never give (3, 0), say.
TEST(DrawDistinct, MakesEverySelectionAndOrderEquallyLikely) {
  RandomEngine engine(42);
  const std::vector<int> items{0, 1, 2, 3};
  std::map<std::pair<int, int>, int> seen;
  constexpr int draws = 24000;
  for (int i = 0; i < draws; ++i) {
    const std::vector<int> drawn = draw_distinct(std::span<const int>(items), 2, engine);
    ++seen[{drawn[0], drawn[1]}];
  }
  ASSERT_EQ(seen.size(), 12u);
  for (const auto& [pair, count] : seen) EXPECT_NEAR(count, draws / 12, 200) << pair.first << "," << pair.second;
}

TEST(MakeRandomEngine, StartsFromFreshRandomnessEachTime) {
  RandomEngine first = make_random_engine();
  RandomEngine second = make_random_engine();
  EXPECT_NE(first(), second());
}

}  // namespace
}  // namespace quillomere
