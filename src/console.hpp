// The learner's console: lines out, prompted lines in.
#pragma once

#include <array>
#include <cstddef>
#include <iosfwd>
#include <streambuf>
#include <string>
#include <string_view>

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
  enum class Kind {
    line,           // `text` holds the line without its "\n" or "\r\n"
    too_long,       // the line was longer than MAX_REPLY_BYTES: read to its end, `text` left empty
    input_ended,    // the input ended before a line began
    output_failed,  // the prompt could not be written: the console is gone
  };
  Kind kind = Kind::line;
  std::string text;  // empty unless kind is line, so that nothing else is taken for a valid reply
};

// Writes the text and a line end. On a terminal, a line wider than it is broken.
void print_line(Console& console, std::string_view text);

// Writes the prompt without a line end, flushes it, and reads one line. On a terminal
// the prompt is broken only where it is wider than the terminal by itself.
Reply prompt_line(Console& console, std::string_view prompt);

// Flushes what was printed; false once the output can no longer be written.
bool output_flushed(Console& console);

}  // namespace quillomere
