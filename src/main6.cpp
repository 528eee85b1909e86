/*
 * Drives the program by printing the banner once and then repeating cycles until a cycle ends with
 * something other than go_on. Each cycle reloads the bank, asks for a mode, runs one quiz and asks
 * whether to try again. Every step returns a Flow. go_on moves on, input_ended becomes a farewell
 * and leave through leave_if_input_ended, and output_failed passes straight up so that main can
 * report it. Continue mode reads the saved position, asks the next run of up to QUIZ_SIZE
 * questions in bank order and then saves the position after them. Random mode draws distinct
 * positions instead.
 */
#include "main6.hpp"

#include <algorithm>
#include <numeric>
#include <span>
#include <string>
#include <vector>

#include "concat.hpp"
#include "data_files.hpp"
#include "quiz_run.hpp"
#include "text.hpp"

namespace quillomere {
namespace {

constexpr std::string_view RULE = "******************************************";

Flow say_farewell(Console& console) {
  print_line(console, FAREWELL);
  // The farewell counts as an orderly leave only if it, and everything before it, actually reached
  // the output.
  return output_flushed(console) ? Flow::leave : Flow::output_failed;
}

// A prompt or a quiz that did not go on. At the end of the input the learner's line is
// closed and the program takes leave; a failed output ends everything as it is.
Flow leave_if_input_ended(Flow end, Console& console) {
  if (end != Flow::input_ended) return end;
  // Starts a fresh line, since the input ended while the cursor still sat after a prompt.
  print_line(console, "");
  return say_farewell(console);
}

Flow run_continue_quiz(std::span<const Question> all_questions, Console& console, RandomEngine& engine) {
  const SavedPosition saved = load_last_index();
  // A saved position at or past the end, for example after the bank shrank, starts again from 0.
  // With 12 questions and a saved 10, the window is 10..11 and 12 is saved, so the next run
  // restarts at 0.
  const std::size_t last_index = saved.index < all_questions.size() ? saved.index : 0;
  const std::size_t next_index = std::min(last_index + QUIZ_SIZE, all_questions.size());
  std::vector<std::size_t> window(next_index - last_index);
  std::iota(window.begin(), window.end(), last_index);
  const Flow end = run_quiz(window, all_questions, console, engine);
  // The position is saved only after a quiz that ran to its end; an interrupted quiz leaves the
  // file as it was.
  if (end != Flow::go_on) return leave_if_input_ended(end, console);
  // A progress file that could not be read is left alone: it may still hold the position.
  if (!saved.replaceable() || save_last_index(next_index) != FileStatus::ok) {
    print_line(console,
               concat({"⚠️ 進捗を保存できませんでした（", LAST_INDEX_FILE.string(), "）。"}));
  }
  return Flow::go_on;
}

Flow run_random_quiz(std::span<const Question> all_questions, Console& console, RandomEngine& engine) {
  const std::vector<std::size_t> questions =
      draw_distinct(all_questions.size(), std::min(QUIZ_SIZE, all_questions.size()), engine);
  return leave_if_input_ended(run_quiz(questions, all_questions, console, engine), console);
}

Flow run_cycle(Console& console, RandomEngine& engine) {
  const QuestionBank bank = load_questions_from_package(BANK_FILE_NAME, console.out);
  // With no questions there is nothing to ask, so the cycle ends the program as a leave, provided
  // what was already written could be flushed.
  if (bank.questions.empty()) return output_flushed(console) ? Flow::leave : Flow::output_failed;
  print_line(console, "\n📚 モードを選択してください：");
  print_line(console, "  1. コンティニューモード（登録順・前回の続き）");
  print_line(console, "  2. ランダムモード（ランダム出題）");
  const Reply mode_line = prompt_line(console, "番号で選択: ");
  if (mode_line.flow != Flow::go_on) return leave_if_input_ended(mode_line.flow, console);
  // Trimming lets a reply such as " 1 " choose mode 1.
  const std::string_view mode = trim_line(mode_line.text);
  Flow quiz_end = Flow::go_on;
  if (mode == "1") {
    quiz_end = run_continue_quiz(bank.questions, console, engine);
  } else if (mode == "2") {
    quiz_end = run_random_quiz(bank.questions, console, engine);
  } else {
    print_line(console, "⚠️ 無効な選択です。もう一度やり直してください。");
    // An unknown mode returns go_on, so the main loop runs a new cycle that reloads the bank and
    // shows the menu again.
    return Flow::go_on;
  }
  if (quiz_end != Flow::go_on) return quiz_end;
  const Reply retry_line = prompt_line(console, "\n🔄 もう一度挑戦しますか？ (y/n): ");
  if (retry_line.flow != Flow::go_on) return leave_if_input_ended(retry_line.flow, console);
  // Only "y" after trimming and lower-casing continues, so "Y" counts but "yes" ends with the
  // farewell.
  if (to_lower(trim_line(retry_line.text)) == "y") return Flow::go_on;
  return say_farewell(console);
}

}  // namespace

void print_banner(Console& console) {
  print_line(console, RULE);
  print_line(console, "");
  print_line(console, " Quillomere");
  print_line(console, "");
  print_line(console, "\u3000\u3000\u3000       \u3000\u3000© 2026 Quillomere Project");
  print_line(console, "");
  print_line(console, RULE);
}

Flow run_main_loop(Console& console, RandomEngine& engine) {
  print_banner(console);
  // The banner is printed once, before the first cycle, and not again per cycle.
  Flow end = Flow::go_on;
  while (end == Flow::go_on) end = run_cycle(console, engine);
  return end;
}

}  // namespace quillomere
