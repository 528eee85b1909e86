#include "main6.hpp"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data_files.hpp"
#include "quiz_run.hpp"
#include "text.hpp"

namespace quillomere {
namespace {

constexpr std::string_view RULE = "******************************************";

enum class CycleEnd { next_cycle, leave };

CycleEnd say_farewell(Console& console) {
  print_line(console, FAREWELL);
  return CycleEnd::leave;
}

// The input ended at a prompt: close the learner's line, then take leave.
CycleEnd input_ended(Console& console) {
  print_line(console, "");
  return say_farewell(console);
}

CycleEnd run_continue_quiz(std::span<const Question> all_questions, Console& console, RandomEngine& engine) {
  std::size_t last_index = load_last_index();
  if (last_index >= all_questions.size()) last_index = 0;
  const std::size_t next_index = std::min(last_index + QUIZ_SIZE, all_questions.size());
  const auto window = all_questions.subspan(last_index, next_index - last_index);
  if (run_quiz(window, all_questions, console, engine) == QuizEnd::input_ended) return input_ended(console);
  if (!save_last_index(next_index)) {
    print_line(console,
               concat({"⚠️ 進捗を保存できませんでした（", LAST_INDEX_FILE.string(), "）。"}));
  }
  return CycleEnd::next_cycle;
}

CycleEnd run_random_quiz(std::span<const Question> all_questions, Console& console, RandomEngine& engine) {
  const std::vector<Question> questions =
      draw_distinct(all_questions, std::min(QUIZ_SIZE, all_questions.size()), engine);
  if (run_quiz(questions, all_questions, console, engine) == QuizEnd::input_ended) return input_ended(console);
  return CycleEnd::next_cycle;
}

CycleEnd run_cycle(Console& console, RandomEngine& engine) {
  const QuestionBank bank = load_questions_from_package(BANK_FILE_NAME, console.out);
  if (bank.questions.empty()) return CycleEnd::leave;
  print_line(console, "\n📚 モードを選択してください：");
  print_line(console, "  1. コンティニューモード（登録順・前回の続き）");
  print_line(console, "  2. ランダムモード（ランダム出題）");
  const std::optional<std::string> mode_line = prompt_line(console, "番号で選択: ");
  if (!mode_line) return input_ended(console);
  const std::string_view mode = trim_line(*mode_line);
  CycleEnd quiz_end = CycleEnd::next_cycle;
  if (mode == "1") {
    quiz_end = run_continue_quiz(bank.questions, console, engine);
  } else if (mode == "2") {
    quiz_end = run_random_quiz(bank.questions, console, engine);
  } else {
    print_line(console, "⚠️ 無効な選択です。もう一度やり直してください。");
    return CycleEnd::next_cycle;
  }
  if (quiz_end == CycleEnd::leave) return CycleEnd::leave;
  const std::optional<std::string> retry_line = prompt_line(console, "\n🔄 もう一度挑戦しますか？ (y/n): ");
  if (!retry_line) return input_ended(console);
  if (to_lower(trim_line(*retry_line)) == "y") return CycleEnd::next_cycle;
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

int run_main_loop(Console& console, RandomEngine& engine) {
  print_banner(console);
  while (run_cycle(console, engine) == CycleEnd::next_cycle) {
  }
  console.out.flush();
  return 0;
}

}  // namespace quillomere
