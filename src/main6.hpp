// The program's spine: the start-up banner and the main loop of quiz cycles.
#pragma once

#include <cstddef>
#include <string_view>

#include "console.hpp"
#include "random.hpp"

namespace quillomere {

inline constexpr std::string_view BANK_FILE_NAME = "new_questions.json";
inline constexpr std::size_t QUIZ_SIZE = 5;
inline constexpr std::string_view FAREWELL = "👋 お疲れさまでした！また挑戦してください。";

void print_banner(Console& console);

enum class LoopEnd {
  orderly,        // the learner declined another quiz, the input ended or no questions could be loaded
  output_failed,  // the console's output could no longer be written; nothing more was saved
};

// Runs quiz cycles until the learner declines another, the input ends, no questions can
// be loaded or the output fails.
LoopEnd run_main_loop(Console& console, RandomEngine& engine);

}  // namespace quillomere
