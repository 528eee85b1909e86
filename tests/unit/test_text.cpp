/*
 * Tests the text helpers used on console replies. trim_line strips Unicode White_Space and the
 * ASCII separators 0x1C to 0x1F from both ends only, leaving invalid bytes in place. to_lower
 * applies Unicode case mapping and replaces invalid bytes. read_choice turns a reply into a
 * 1-based option number. It accepts decimal digits of any script, one ASCII plus and single
 * underscores between digits. Its value must lie between 1 and the option count.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "text.hpp"

namespace quillomere {
namespace {

// A raw line and what trim_line should leave of it.
struct TrimCase {
  std::string line;
  std::string trimmed;
};

class TrimLine : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimLine, RemovesWhiteSpaceAndSeparatorsAtBothEndsOnly) {
  EXPECT_EQ(trim_line(GetParam().line), GetParam().trimmed);
}

// Interior spaces survive, a line of only spaces becomes empty, and an invalid byte or a cut-off
// UTF-8 sequence at an end is kept rather than stripped or rejected.
INSTANTIATE_TEST_SUITE_P(Cases, TrimLine,
                         ::testing::Values(TrimCase{"1", "1"}, TrimCase{"  1\t", "1"}, TrimCase{"\u30001\u3000", "1"},
                                           TrimCase{"\x1c\x1d"
                                                    "1\x1e\x1f",
                                                    "1"},
                                           TrimCase{"\u00a0\u2028y\u205f\u0085", "y"}, TrimCase{"\v\f\r1", "1"},
                                           TrimCase{"a b\u3000c", "a b\u3000c"}, TrimCase{"", ""},
                                           TrimCase{" \u3000 ", ""},
                                           TrimCase{"\u200b1", "\u200b1"},  // zero width space is no White_Space
                                           TrimCase{" \xff ", "\xff"}, TrimCase{"\xe3\x80", "\xe3\x80"}));

TEST(ToLower, FollowsTheUnicodeCaseMappingAndLeavesFullWidthLettersApart) {
  EXPECT_EQ(to_lower("Y"), "y");
  EXPECT_EQ(to_lower("YES"), "yes");
  // Full-width letters map to full-width lower case and are never folded to ASCII.
  EXPECT_EQ(to_lower("\uFF39"), "\uFF59");  // full-width Y becomes full-width y, never "y"
  EXPECT_EQ(to_lower("\u0178"), "\u00ff");
  // A lone invalid byte turns into the replacement character.
  EXPECT_EQ(to_lower("\xff"), "\ufffd");
}

struct ChoiceCase {
  std::string reply;
  std::optional<std::size_t> choice;  // with four options
};

class ReadChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ReadChoice, AcceptsOnlyWholeNumbersOfListedChoices) {
  // Streaming the reply names the failing case.
  EXPECT_EQ(read_choice(GetParam().reply, 4), GetParam().choice) << "reply: " << GetParam().reply;
}

// A trailing CR is trimmed, and a single underscore may join digits. Leading zeros to any length
// are fine, since only the value is checked against the option count.
INSTANTIATE_TEST_SUITE_P(Valid, ReadChoice,
                         ::testing::Values(ChoiceCase{"1", 1}, ChoiceCase{"4", 4}, ChoiceCase{"\uFF12", 2},
                                           ChoiceCase{" 3 ", 3}, ChoiceCase{"\u30003", 3}, ChoiceCase{"\t3\u3000", 3},
                                           ChoiceCase{"+2", 2}, ChoiceCase{"02", 2}, ChoiceCase{"0_2", 2},
                                           ChoiceCase{"\u0663", 3},         // Arabic-Indic three
                                           ChoiceCase{"0\uFF10\u0E53", 3},  // mixed scripts
                                           ChoiceCase{"00000000000000000000000000000004", 4}, ChoiceCase{"3\r", 3}));

// A full-width plus is refused though full-width digits are read. Underscores may not lead, trail
// or repeat. The 0x1C and 0x1F separators make a reply invalid here, even though trim_line strips
// them. An overflowing value, a broken UTF-8 sequence or an embedded NUL is rejected rather than
// wrapped or cut off.
INSTANTIATE_TEST_SUITE_P(
    Invalid, ReadChoice,
    ::testing::Values(ChoiceCase{"0", std::nullopt}, ChoiceCase{"-1", std::nullopt}, ChoiceCase{"5", std::nullopt},
                      ChoiceCase{"", std::nullopt}, ChoiceCase{"   ", std::nullopt}, ChoiceCase{"1.0", std::nullopt},
                      ChoiceCase{"one", std::nullopt}, ChoiceCase{"1 2", std::nullopt},
                      ChoiceCase{"\uFF0B2", std::nullopt},  // full-width plus
                      ChoiceCase{"+ 2", std::nullopt}, ChoiceCase{"++2", std::nullopt}, ChoiceCase{"+-2", std::nullopt},
                      ChoiceCase{"_2", std::nullopt}, ChoiceCase{"2_", std::nullopt}, ChoiceCase{"1__0", std::nullopt},
                      ChoiceCase{"\x1c"
                                 "2",
                                 std::nullopt},
                      ChoiceCase{"2\x1f", std::nullopt},
                      ChoiceCase{"\u00b2", std::nullopt},  // superscript two is no decimal digit
                      ChoiceCase{"\u2163", std::nullopt},  // roman numeral four
                      ChoiceCase{"-0", std::nullopt}, ChoiceCase{"99999999999999999999999999999999999", std::nullopt},
                      ChoiceCase{"-99999999999999999999999999999999999", std::nullopt},
                      ChoiceCase{"\xff", std::nullopt}, ChoiceCase{"2\xc0", std::nullopt},
                      ChoiceCase{"\xef\xbc", std::nullopt}, ChoiceCase{std::string("2\0", 2), std::nullopt}));

// With zero options no reply is valid, not even "0". With ten options, "10" and "1_0" reach the
// upper bound.
TEST(ReadChoiceLimits, HasNoValidReplyWithoutOptions) {
  EXPECT_EQ(read_choice("1", 0), std::nullopt);
  EXPECT_EQ(read_choice("0", 0), std::nullopt);
  EXPECT_EQ(read_choice("10", 10), 10u);
  EXPECT_EQ(read_choice("1_0", 10), 10u);
}

}  // namespace
}  // namespace quillomere
