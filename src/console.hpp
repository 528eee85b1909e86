// The learner's console: lines out, prompted lines in.
#pragma once

#include <array>
#include <cstddef>
#include <iosfwd>
#include <streambuf>
#include <string>
#include <string_view>

#include "flow.hpp"

namespace quillomere {

struct Terminal;

struct Console {
  std::istream& in;
  std::ostream& out;
  // Set when the output is a terminal: what is printed is laid out for its width.
  // Without one, every byte goes out as it is.
  Terminal* terminal = nullptr;
};

// The learner's standard input as a stream buffer of its own. Unlike the C library's,
// it takes a descriptor that was left non-blocking as "no input yet" and waits for
// input, rather than as the end of it.
class DescriptorInput : public std::streambuf {
 public:
  explicit DescriptorInput(int fd) : fd_(fd) {}

 protected:
  int_type underflow() override;

 private:
  int fd_;
  std::array<char, 4096> buffer_{};
};

// No reply to the program's prompts comes near this; longer lines are not kept whole,
// so that memory stays flat whatever the input holds.
inline constexpr std::size_t MAX_REPLY_BYTES = 4096;

// What a prompt got back.
struct Reply {
  // go_on when a line was read; input_ended or output_failed (the prompt could not be written).
  Flow flow = Flow::go_on;
  // The line without its "\n" or "\r\n". Empty when the line was longer than
  // MAX_REPLY_BYTES (it is read to its end) and when no line was read, so that nothing
  // else is taken for a valid reply.
  std::string text;
};

// Writes the text and a line end. On a terminal, a line wider than it is broken.
void print_line(Console& console, std::string_view text);

// Writes the prompt without a line end, flushes it, and reads one line. On a terminal
// the prompt is broken only where it is wider than the terminal by itself.
Reply prompt_line(Console& console, std::string_view prompt);

// Flushes what was printed; false once the output can no longer be written.
bool output_flushed(Console& console);

}  // namespace quillomere
