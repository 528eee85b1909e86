/*
 * Reads a question's category and level by fetching that member's canonical encoding from its
 * other members and finding it among the encodings of the allowed values, made once on first use;
 * the position of the match is the tag's index.
 */
#include "bank_tags.hpp"

#include <algorithm>
#include <string>

#include "concat.hpp"
#include "json_canonical.hpp"

namespace quillomere {
namespace {

// What the further member `name` holds among `values`, their canonical encodings.
template <std::size_t N>
Tag tag_value(const Question& question, std::string_view name, const std::array<std::string, N>& values) {
  const std::optional<std::string_view> encoded = json::find_canonical_member(question.other_members, name);
  // No such member, or an encoding that cannot be walked: present stays false.
  if (!encoded) return {};
  const auto* found = std::ranges::find(values, *encoded);
  // The member is there but holds none of the values, so it has no index.
  if (found == values.end()) return {true, std::nullopt};
  return {true, static_cast<std::size_t>(found - values.begin())};
}

// CATEGORIES and LEVELS as the canonical encoding writes them, made once.
const std::array<std::string, CATEGORIES.size()>& category_encodings() {
  static const std::array<std::string, CATEGORIES.size()> encodings = [] {
    std::array<std::string, CATEGORIES.size()> made;
    for (std::size_t i = 0; i < CATEGORIES.size(); ++i) {
      made[i] = json::canonical_string(CATEGORIES[i]);
    }
    return made;
  }();
  return encodings;
}

const std::array<std::string, LEVELS.size()>& level_encodings() {
  static const std::array<std::string, LEVELS.size()> encodings = [] {
    std::array<std::string, LEVELS.size()> made;
    // Levels match as JSON numbers: "400" encodes as #4e2;, so 400, 400.0 and 4e2 all give index
    // 0, while the string "400" finds no match.
    for (std::size_t i = 0; i < LEVELS.size(); ++i) made[i] = concat({"#", *json::canonical_number(LEVELS[i]), ";"});
    return made;
  }();
  return encodings;
}

}  // namespace

Tag category_of(const Question& question) { return tag_value(question, "category", category_encodings()); }
Tag level_of(const Question& question) { return tag_value(question, "level", level_encodings()); }

}  // namespace quillomere
