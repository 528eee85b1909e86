// Entry point: wires the real console, an operating-system-seeded engine and Ctrl-C
// to the main loop. Command-line arguments and the environment are not read.
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <istream>
#include <memory>

#include "main6.hpp"
#include "terminal.hpp"

namespace {

// Ctrl-C at a prompt: take leave as at the end of input, then end by the signal
// itself so that the shell sees an interrupted program. Only async-signal-safe calls.
extern "C" void take_leave_on_interrupt(int signal_number) {
  static constexpr std::string_view farewell_line = "\n👋 お疲れさまでした！また挑戦してください。\n";
  static_assert(farewell_line.substr(1, farewell_line.size() - 2) == quillomere::FAREWELL);
  [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, farewell_line.data(), farewell_line.size());
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

}  // namespace

int main() {
  std::signal(SIGINT, take_leave_on_interrupt);
  // A reader that went away makes writes fail, which the loop turns into status 1 and a
  // message, instead of ending the program silently.
  std::signal(SIGPIPE, SIG_IGN);
  quillomere::RandomEngine engine = quillomere::make_random_engine();
  quillomere::DescriptorInput input_buffer(STDIN_FILENO);
  std::istream input(&input_buffer);
  const std::unique_ptr<quillomere::Terminal> terminal = quillomere::terminal_on(STDOUT_FILENO);
  quillomere::Console console{input, std::cout, terminal.get()};
  if (quillomere::run_main_loop(console, engine) == quillomere::Flow::leave) return 0;
  // Not an orderly end: the learner could not see the quiz any more.
  std::cerr << "❌ 標準出力に書き込めないため終了します。\n";
  return 1;
}
