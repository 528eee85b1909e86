/*
 * Runs one quiz over a list of bank positions. For each position it prints the question with its
 * registration number, shuffles a copy of the choices with the shared engine, reads a numbered
 * reply, judges the chosen text against the answer and shows the explanation. Every bank text
 * passes through visible_controls before printing. An invalid reply skips the question but still
 * counts in the total. The quiz ends with the score and the closing message, and returns go_on
 * only if the output could be flushed.
 */
#include "quiz_run.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "concat.hpp"
#include "text.hpp"

namespace quillomere {

std::size_t registration_number(std::size_t position, std::span<const Question> all_questions) {
  // Only entries before `position` are searched. With no earlier twin, found equals begin() plus
  // position, so the entry keeps its own number. If entries 2 and 7 are equal, position 7 shows
  // #2.
  const auto found = std::ranges::find(all_questions.first(position), all_questions[position]);
  return static_cast<std::size_t>(found - all_questions.begin());
}

std::string_view closing_message(std::size_t score, std::size_t count) {
  const auto right = static_cast<double>(score);
  // The perfect case is tested first, so 0 of 0 also counts as perfect. With 5 questions, 4
  // reaches 0.8×5 = 4.0, 3 reaches 2.5, and 2 falls to the last message.
  if (score == count) return "🌟 パーフェクト！素晴らしい英語力です！";
  if (right >= 0.8 * static_cast<double>(count)) return "👍 かなりの実力者ですね！あと少しで満点です！";
  if (right >= 0.5 * static_cast<double>(count)) return "💪 よく頑張りました！継続は力なり！";
  return "📖 まずは基礎からコツコツと！応援しています！";
}

Flow run_quiz(std::span<const std::size_t> questions, std::span<const Question> all_questions, Console& console,
              RandomEngine& engine) {
  std::size_t score = 0;
  print_line(console, "📝 TOEIC Part 5 穴埋め問題\n");
  // n numbers the questions as asked, from 1, independent of their bank positions.
  for (std::size_t n = 1; const std::size_t position : questions) {
    const Question& question = all_questions[position];
    print_line(console, concat({"Q", std::to_string(n++), " [登録番号: #",
                                std::to_string(registration_number(position, all_questions)),
                                "]: ", visible_controls(question.text)}));
    // The choices are shuffled in a copy, and the reply is judged by text, so the shuffled order
    // never needs mapping back.
    std::vector<std::string_view> shuffled_options = question.options;
    std::ranges::shuffle(shuffled_options, engine);
    for (std::size_t k = 1; const std::string_view option : shuffled_options) {
      print_line(console, concat({"  ", std::to_string(k++), ". ", visible_controls(option)}));
    }
    const Reply user_input = prompt_line(console, "あなたの答え（番号で入力）: ");
    // When the input ends or fails, the quiz stops at once, with no score printed.
    if (user_input.flow != Flow::go_on) return user_input.flow;
    // The reply is a 1-based number into the shuffled order that was just printed.
    const std::optional<std::size_t> choice = read_choice(user_input.text, shuffled_options.size());
    if (!choice) {
      print_line(console, concat({INVALID_REPLY_WARNING, "\n"}));
      // A skipped question earns no point and shows no explanation, yet it stays in
      // questions.size() for the score.
      continue;
    }
    if (shuffled_options[*choice - 1] == question.answer) {
      print_line(console, "✅ 正解！");
      ++score;
    } else {
      print_line(console, concat({"❌ 不正解。正しい答えは「", visible_controls(question.answer), "」です。"}));
    }
    // An explanation comes in lines: its line feeds are line breaks.
    print_line(console, concat({"📘 解説: ", visible_controls(question.explanation, true), "\n"}));
  }
  print_line(console, concat({"🎯 あなたのスコア: ", std::to_string(score), " / ", std::to_string(questions.size())}));
  print_line(console, closing_message(score, questions.size()));
  // Flushing here is what makes go_on mean that the learner has seen the result.
  return output_flushed(console) ? Flow::go_on : Flow::output_failed;
}

}  // namespace quillomere
