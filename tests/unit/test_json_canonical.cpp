/*
 * Tests canonical_number, which maps a JSON number token to a form that is the same for equal
 * values and absent for tokens JSON's grammar refuses. Equal spellings must share their group's
 * first form, including negative zero and exponents far beyond 64 bits; close but different values
 * must stay apart; malformed tokens must give nullopt.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json_canonical.hpp"

namespace quillomere::json {
namespace {

TEST(CanonicalNumber, GivesEqualFormsForEqualValues) {
  const std::vector<std::vector<std::string>> equal_groups = {
      {"1", "1.0", "1e0", "10e-1", "0.1e1", "1.000E+0", "100e-2"},
      {"0", "-0", "0.0", "0e5", "-0.000e-7"},
      {"120", "1.2e2", "12e1", "1200e-1", "0.00012e6"},
      {"-5", "-5.0", "-50e-1"},
      {"123456789012345678901234567890", "1.23456789012345678901234567890e29"},
      {"1e100000000000000000000", "10e99999999999999999999", "0.1e100000000000000000001"},
      {"1e-100000000000000000000", "0.1e-99999999999999999999", "10e-100000000000000000001"},
  };
  for (const auto& group : equal_groups) {
    for (const std::string& token : group) {
      // Each token must first be accepted, so two nullopt results cannot pass as an equal pair.
      EXPECT_TRUE(canonical_number(token)) << token;
      EXPECT_EQ(canonical_number(token), canonical_number(group.front())) << token << " vs " << group.front();
    }
  }
}

TEST(CanonicalNumber, KeepsDifferentValuesApartAtAnySize) {
  // 9007199254740993 and 9007199254740992 round to the same double, so keeping them apart shows
  // the form is not built from a double.
  const std::vector<std::pair<std::string, std::string>> different = {
      {"1", "-1"},
      {"1", "10"},
      {"0.5", "5"},
      {"123456789012345678901234567890", "123456789012345678901234567891"},  // beyond 64 bits and doubles
      {"9007199254740993", "9007199254740992"},
      {"1e100000000000000000000", "1e100000000000000000001"},
      {"1e999999999999999999", "1e1000000000000000000"},
  };
  for (const auto& [left, right] : different) {
    EXPECT_NE(canonical_number(left), canonical_number(right)) << left << " vs " << right;
  }
}

TEST(CanonicalNumber, RejectsWhatJsonDoesNotAllow) {
  for (const std::string token : {"", "-", "01", "-01", "1.", ".5", "1e", "1e+", "+1", "1.5.2", "0x10", "NaN",
                                  "Infinity", "-Infinity", "1 ", "1_0", "\u0661", "1e5.5", "--1"}) {
    EXPECT_EQ(canonical_number(token), std::nullopt) << token;
  }
}

}  // namespace
}  // namespace quillomere::json
