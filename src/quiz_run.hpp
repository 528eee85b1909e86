// One quiz: ask the chosen questions with shuffled choices, judge, explain, score.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "console.hpp"
#include "flow.hpp"
#include "question.hpp"
#include "random.hpp"

namespace quillomere {

inline constexpr std::string_view INVALID_REPLY_WARNING = "⚠️ 無効な入力です。スキップします。";

// The registration number of the entry at `position` (below the bank's size): the
// position of the first entry of the bank equal to it.
std::size_t registration_number(std::size_t position, std::span<const Question> all_questions);

// The closing message for a score out of `count` questions.
std::string_view closing_message(std::size_t score, std::size_t count);

// Asks the entries of `all_questions` at the positions `questions`, in that order, and
// ends with the score and the closing message; the bank is not changed. Stops early, with
// nothing more printed, when the input ends or the output can no longer be written;
// go_on means that everything printed has reached the output.
Flow run_quiz(std::span<const std::size_t> questions, std::span<const Question> all_questions, Console& console,
              RandomEngine& engine);

}  // namespace quillomere
