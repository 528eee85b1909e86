#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "json_location.hpp"

namespace quillomere {
namespace {

TEST(PositionIn, CountsLinesAndCharactersNotBytes) {
  const std::string text = "[\n  \"日本\", x\n]";
  const std::vector<std::pair<std::size_t, TextPosition>> cases = {
      {0, {1, 1}},   {1, {1, 2}},  {2, {2, 1}},
      {4, {2, 3}},   {11, {2, 6}},  // the closing quote, after two three-byte characters
      {100, {3, 2}},                // past the end: the end of the text
  };
  for (const auto& [offset, expected] : cases) EXPECT_EQ(position_in(text, offset), expected) << offset;
}

// The checker asks for places mostly in rising order, but not only.
TEST(PositionCursor, GivesThePlacesOfRisingAndFallingOffsets) {
  const std::string text = "ab\ncd\n日本\nx";
  PositionCursor cursor(text);
  for (const std::size_t offset : {1u, 4u, 4u, 9u, 0u, 13u, 6u, 3u, 13u}) {
    EXPECT_EQ(cursor.at(offset), position_in(text, offset)) << offset;
  }
}

}  // namespace
}  // namespace quillomere
