/*
 * Exercises read_saved_position, which reads a saved progress text and yields its `last_index`
 * member, and progress_text, which writes that text. The cases expect a number only when the whole
 * input is one well-formed JSON object whose last `last_index` member is a plain non-negative
 * integer that fits in std::size_t. A malformed member anywhere, or nesting past the depth limit,
 * rejects the whole text. The final test checks that a written text reads back to the same
 * position.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "progress_file.hpp"

namespace quillomere {
namespace {

// A text to parse and the expected result, where nullopt means the text is rejected.
struct PositionCase {
  std::string text;
  std::optional<std::size_t> position;
};

class ReadSavedPosition : public ::testing::TestWithParam<PositionCase> {};

TEST_P(ReadSavedPosition, IsANonNegativeWholeNumberUnderLastIndex) {
  // Streaming the text names the failing case, since parameterised cases otherwise show only an
  // index.
  EXPECT_EQ(read_saved_position(GetParam().text), GetParam().position) << GetParam().text;
}

// A repeated key counts by its last value, so an earlier string is ignored and a later 5.0 rejects
// an earlier valid 7. The number forms -0, 5.0, 1e2 and 07 are refused. The value 2^64 - 1 is
// accepted and 2^64 overflows. A leading byte order mark, trailing text, a broken literal or an
// invalid UTF-8 byte in another member also reject the text. The 40000 unclosed braces check that
// depth is limited before the text ends.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadSavedPosition,
    ::testing::Values(
        PositionCase{R"({"last_index": 7})", 7}, PositionCase{R"({"x": [1, {}], "last_index": 7})", 7},
        PositionCase{R"({"last_index": 3, "last_index": 7})", 7},
        PositionCase{R"({"last_index": "a", "last_index": 7})", 7},
        PositionCase{" \n{ \"last_index\" :\t120 }\r\n", 120}, PositionCase{R"({"last_index": 0})", 0},
        PositionCase{R"({"last_index": 18446744073709551615})", 18446744073709551615u},
        PositionCase{R"({"last_index": 18446744073709551616})", std::nullopt},
        PositionCase{R"({"last_index": 7, "last_index": 5.0})", std::nullopt},
        PositionCase{R"({"last_index": -1})", std::nullopt}, PositionCase{R"({"last_index": -0})", std::nullopt},
        PositionCase{R"({"last_index": 5.0})", std::nullopt}, PositionCase{R"({"last_index": 1e2})", std::nullopt},
        PositionCase{R"({"last_index": "5"})", std::nullopt}, PositionCase{R"({"last_index": true})", std::nullopt},
        PositionCase{R"({"last_index": null})", std::nullopt}, PositionCase{R"({"last_index": [5]})", std::nullopt},
        PositionCase{R"({"last_index": {}})", std::nullopt}, PositionCase{"{}", std::nullopt},
        PositionCase{"[5]", std::nullopt}, PositionCase{"5", std::nullopt}, PositionCase{"", std::nullopt},
        PositionCase{"\xEF\xBB\xBF{\"last_index\": 7}", std::nullopt},
        PositionCase{R"({"last_index": 7} x)", std::nullopt}, PositionCase{R"({"last_index": 7}})", std::nullopt},
        PositionCase{R"({"last_index": 7, "x": tru})", std::nullopt},
        PositionCase{R"({"last_index": 07})", std::nullopt},
        PositionCase{"{\"last_index\": 7, \"x\": \"\xff\"}", std::nullopt},
        // The object is level 1: a member nests at most MAX_DEPTH - 1 levels, and no
        // crash however deep.
        PositionCase{R"({"last_index": 5, "z": )" + std::string(1023, '[') + std::string(1023, ']') + "}", 5},
        PositionCase{R"({"last_index": 5, "z": )" + std::string(1024, '[') + std::string(1024, ']') + "}",
                     std::nullopt},
        PositionCase{R"({"last_index": 5, "z": )" + std::string(2000, '[') + std::string(2000, ']') + "}",
                     std::nullopt},
        PositionCase{R"({"last_index": 5, "z": )" + std::string(40000, '{') + "}", std::nullopt}));

// The expected text has one space after the colon. The largest std::size_t round-trips, so writing
// does not lose digits that reading accepts.
TEST(ProgressText, IsTheExactObjectWithoutALineEnd) {
  EXPECT_EQ(progress_text(5), R"({"last_index": 5})");
  EXPECT_EQ(progress_text(120), R"({"last_index": 120})");
  EXPECT_EQ(read_saved_position(progress_text(18446744073709551615u)), 18446744073709551615u);
}

}  // namespace
}  // namespace quillomere
