// The records of the quiz: one entry of the bank, and the questions of one reading.
#pragma once

#include <cstddef>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillomere {

// A quiz asks up to five questions; continue mode walks the bank five at a time.
inline constexpr std::size_t QUIZ_SIZE = 5;
// A question of the test offers four choices.
inline constexpr std::size_t CHOICES = 4;

// One entry of the bank. Its texts view the storage of the QuestionBank it was read
// into (or any storage that outlives it); so does its list of options while it has the
// bank's allocator (a copy has the default one). Two records are equal when all their
// members are: the four fields and every further member, in any order.
struct Question {
  std::string_view text;
  std::pmr::vector<std::string_view> options;
  std::string_view answer;
  std::string_view explanation;
  // Canonical encoding of the members beyond the four, empty when there are none.
  std::string other_members;

  bool operator==(const Question&) const = default;
};

// The questions of one reading and the storage they live in. Move-only, and the
// questions always go before the storage they were read into, also when a bank is
// replaced by another.
struct QuestionBank {
  QuestionBank() = default;
  QuestionBank(const QuestionBank&) = delete;
  QuestionBank& operator=(const QuestionBank&) = delete;
  QuestionBank(QuestionBank&& other) noexcept = default;
  QuestionBank& operator=(QuestionBank&& other) noexcept {
    questions = std::move(other.questions);
    storage = std::move(other.storage);
    return *this;
  }
  ~QuestionBank() = default;

  // Owns the text that the questions view and the memory of their lists of options;
  // declared first, so that it goes last.
  std::shared_ptr<const void> storage;
  std::vector<Question> questions;
};

}  // namespace quillomere
