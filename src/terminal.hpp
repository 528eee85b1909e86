// The terminal that the learner's output goes to, when it goes to one.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "line_layout.hpp"

namespace quillomere {

// Where a terminal does not tell its width.
inline constexpr std::size_t DEFAULT_COLUMNS = 80;

struct Terminal {
  LineBreaker breaker;
  // Its width now, asked before every line, so that a resized window counts at once.
  std::function<std::size_t()> columns;
};

// The width of the terminal on `fd` (TIOCGWINSZ), or DEFAULT_COLUMNS where it tells none.
std::size_t terminal_columns(int fd);

// The terminal on `fd`, or null when `fd` is no terminal.
std::unique_ptr<Terminal> terminal_on(int fd);

}  // namespace quillomere
