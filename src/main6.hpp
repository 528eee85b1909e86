// The program's spine: the start-up banner and the main loop of quiz cycles.
#pragma once

#include <cstddef>
#include <string_view>

#include "console.hpp"
#include "flow.hpp"
#include "random.hpp"

namespace quillomere {

inline constexpr std::string_view BANK_FILE_NAME = "new_questions.json";
inline constexpr std::string_view FAREWELL = "👋 お疲れさまでした！また挑戦してください。";

void print_banner(Console& console);

// Runs quiz cycles until the learner declines another, the input ends or no questions
// can be loaded (leave), or the output fails (output_failed; nothing more was saved).
Flow run_main_loop(Console& console, RandomEngine& engine);

}  // namespace quillomere
