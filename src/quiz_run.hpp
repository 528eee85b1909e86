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

// The position of the first entry of the bank equal to `question`; the bank's size
// when there is none.
std::size_t registration_number(const Question& question, std::span<const Question> all_questions);

// The closing message for a score out of `count` questions.
std::string_view closing_message(std::size_t score, std::size_t count);

// Asks every question of `questions`, an entry of `all_questions` each, and ends with
// the score and the closing message; neither list is changed. Stops early, with
// nothing more printed, when the input ends or the output can no longer be written;
// go_on means that everything printed has reached the output.
Flow run_quiz(std::span<const Question> questions, std::span<const Question> all_questions, Console& console,
              RandomEngine& engine);

}  // namespace quillomere
