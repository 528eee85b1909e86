#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "random.hpp"

namespace quillomere {
namespace {

TEST(DrawDistinct, DrawsDistinctPositionsOfTheList) {
  RandomEngine engine(7);
  for (const std::size_t k : {0u, 1u, 5u, 20u}) {
    const std::vector<std::size_t> drawn = draw_distinct(20, k, engine);
    EXPECT_EQ(drawn.size(), k);
    EXPECT_EQ(std::set<std::size_t>(drawn.begin(), drawn.end()).size(), k);
    EXPECT_TRUE(std::ranges::all_of(drawn, [](std::size_t position) { return position < 20; }));
  }
}

// Every ordered pair of distinct positions of four (12 of them) is about equally likely:
// a draw that kept list order would never give (3, 0), say.
TEST(DrawDistinct, MakesEverySelectionAndOrderEquallyLikely) {
  RandomEngine engine(42);
  std::map<std::pair<std::size_t, std::size_t>, int> seen;
  constexpr int draws = 24000;
  for (int i = 0; i < draws; ++i) {
    const std::vector<std::size_t> drawn = draw_distinct(4, 2, engine);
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
