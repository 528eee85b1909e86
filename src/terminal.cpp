/*
 * Tells whether the output is a terminal and, if it is, gives it a width query that asks the
 * kernel again on each call.
 */
#include "terminal.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

namespace quillomere {

std::size_t terminal_columns(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return DEFAULT_COLUMNS;
  return size.ws_col;
}

std::unique_ptr<Terminal> terminal_on(int fd) {
  if (::isatty(fd) == 0) return nullptr;
  auto terminal = std::make_unique<Terminal>();
  // fd is captured by value, so the query stays valid after terminal_on returns.
  terminal->columns = [fd] { return terminal_columns(fd); };
  return terminal;
}

}  // namespace quillomere
