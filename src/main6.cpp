#include "main6.hpp"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bank_file.hpp"
#include "data_files.hpp"
#include "quiz_run.hpp"
#include "text.hpp"

namespace quillomere {
namespace {

constexpr std::string_view RULE = "******************************************";

enum class CycleEnd { next_cycle, leave, output_failed };

CycleEnd say_farewell(Console& console) {
  print_line(console, FAREWELL);
  return output_flushed(console) ? CycleEnd::leave : CycleEnd::output_failed;
}

// The input ended at a prompt: close the learner's line, then take leave.
CycleEnd input_ended(Console& console) {
  print_line(console, "");
  return say_farewell(console);
}

// After a quiz that did not run to its end.
CycleEnd quiz_cut_short(QuizEnd end, Console& console) {
  return end == QuizEnd::input_ended ? input_ended(console) : CycleEnd::output_failed;
}

CycleEnd run_continue_quiz(std::span<const Question> all_questions, Console& console, RandomEngine& engine) {
  const SavedPosition saved = load_last_index();
  const std::size_t last_index = saved.index < all_questions.size() ? saved.index : 0;
  const std::size_t next_index = std::min(last_index + QUIZ_SIZE, all_questions.size());
  const auto window = all_questions.subspan(last_index, next_index - last_index);
  const QuizEnd end = run_quiz(window, all_questions, console, engine);
  if (end != QuizEnd::finished) return quiz_cut_short(end, console);
  // A progress file that could not be read is left alone: it may still hold the position.
  if (!saved.replaceable() || save_last_index(next_index) != FileStatus::ok) {
    print_line(console,
               concat({"⚠️ 進捗を保存できませんでした（", LAST_INDEX_FILE.string(), "）。"}));
  }
  return CycleEnd::next_cycle;
}

CycleEnd run_random_quiz(std::span<const Question> all_questions, Console& console, RandomEngine& engine) {
  const std::vector<Question> questions =
      draw_distinct(all_questions, std::min(QUIZ_SIZE, all_questions.size()), engine);
  const QuizEnd end = run_quiz(questions, all_questions, console, engine);
  return end == QuizEnd::finished ? CycleEnd::next_cycle : quiz_cut_short(end, console);
}

// How the cycle ends when a prompt got no line at all.
std::optional<CycleEnd> cut_short(const Reply& reply, Console& console) {
  switch (reply.kind) {
    case Reply::Kind::input_ended:
      return input_ended(console);
    case Reply::Kind::output_failed:
      return CycleEnd::output_failed;
    case Reply::Kind::line:
    case Reply::Kind::too_long:
      break;
  }
  return std::nullopt;
}

CycleEnd run_cycle(Console& console, RandomEngine& engine, BankReader& reader) {
  const QuestionBank bank = load_questions_from_package(BANK_FILE_NAME, console.out, reader);
  if (bank.questions.empty()) return output_flushed(console) ? CycleEnd::leave : CycleEnd::output_failed;
  print_line(console, "\n📚 モードを選択してください：");
  print_line(console, "  1. コンティニューモード（登録順・前回の続き）");
  print_line(console, "  2. ランダムモード（ランダム出題）");
  const Reply mode_line = prompt_line(console, "番号で選択: ");
  if (const std::optional<CycleEnd> end = cut_short(mode_line, console)) return *end;
  const std::string_view mode = trim_line(mode_line.text);
  CycleEnd quiz_end = CycleEnd::next_cycle;
  if (mode == "1") {
    quiz_end = run_continue_quiz(bank.questions, console, engine);
  } else if (mode == "2") {
    quiz_end = run_random_quiz(bank.questions, console, engine);
  } else {
    print_line(console, "⚠️ 無効な選択です。もう一度やり直してください。");
    return CycleEnd::next_cycle;
  }
  if (quiz_end != CycleEnd::next_cycle) return quiz_end;
  const Reply retry_line = prompt_line(console, "\n🔄 もう一度挑戦しますか？ (y/n): ");
  if (const std::optional<CycleEnd> end = cut_short(retry_line, console)) return *end;
  if (to_lower(trim_line(retry_line.text)) == "y") return CycleEnd::next_cycle;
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

LoopEnd run_main_loop(Console& console, RandomEngine& engine) {
  print_banner(console);
  // The bank is read afresh every cycle; the reader only keeps the memory it reads into.
  BankReader reader(QUIZ_READING);
  CycleEnd end = CycleEnd::next_cycle;
  while (end == CycleEnd::next_cycle) end = run_cycle(console, engine, reader);
  return end == CycleEnd::leave ? LoopEnd::orderly : LoopEnd::output_failed;
}

}  // namespace quillomere
