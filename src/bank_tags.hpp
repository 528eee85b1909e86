// The authors' tags of a question, the further members "category" and "level", which
// the program does not read and the checker and its summary do.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "question.hpp"

namespace quillomere {

// The values of the authors' members "category" and "level" that the shipped bank uses.
inline constexpr std::array<std::string_view, 8> CATEGORIES = {"語彙",   "品詞",   "動詞の形", "前置詞・接続詞",
                                                               "代名詞", "関係詞", "準動詞",   "比較・数量"};
inline constexpr std::array<std::string_view, 4> LEVELS = {"400", "600", "730", "860"};

// What a question's member "category" or "level" holds: whether the member is there,
// and which of CATEGORIES or LEVELS it is.
struct Tag {
  bool present = false;
  std::optional<std::size_t> index;
};

Tag category_of(const Question& question);
Tag level_of(const Question& question);

}  // namespace quillomere
