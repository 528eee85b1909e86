// The records of the quiz: one entry of the bank, and the questions of one reading.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillomere {

// A quiz asks up to five questions; continue mode walks the bank five at a time.
inline constexpr std::size_t QUIZ_SIZE = 5;
// A question of the test offers four choices.
inline constexpr std::size_t CHOICES = 4;

// One entry of the bank. Its texts view the storage of the QuestionBank it was read
// into (or any storage that outlives it). Two records are equal when all their members
// are: the four fields and every further member, in any order.
struct Question {
  std::string_view text;
  std::vector<std::string_view> options;
  std::string_view answer;
  std::string_view explanation;
  // Canonical encoding of the members beyond the four, empty when there are none.
  std::string other_members;

  bool operator==(const Question&) const = default;
};

// The questions of one reading and whatever holds the texts they view.
struct QuestionBank {
  std::shared_ptr<const void> storage;
  std::vector<Question> questions;
};

}  // namespace quillomere
