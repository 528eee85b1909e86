#include "console.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "terminal.hpp"

namespace quillomere {
namespace {

// Reads up to the next "\n" or the end of the input, keeping at most MAX_REPLY_BYTES plus
// one byte for a "\r" before the line end.
Reply read_bounded_line(std::istream& in) {
  Reply reply;
  std::streambuf* const buffer = in.rdbuf();
  constexpr std::size_t kept_bytes = MAX_REPLY_BYTES + 1;
  bool any = false;
  bool too_long = false;
  for (;;) {
    const int c = buffer ? buffer->sbumpc() : std::char_traits<char>::eof();
    if (c == std::char_traits<char>::eof()) {
      in.setstate(std::ios::eofbit);
      if (!any) reply.flow = Flow::input_ended;
      break;
    }
    any = true;
    if (c == '\n') break;
    if (reply.text.size() < kept_bytes) {
      reply.text += static_cast<char>(c);
    } else {
      too_long = true;
    }
  }
  if (!reply.text.empty() && reply.text.back() == '\r') reply.text.pop_back();
  if (too_long || reply.text.size() > MAX_REPLY_BYTES) reply.text.clear();
  return reply;
}

// The text as it is, or laid out for the terminal's width as it is now.
void write_text(Console& console, std::string_view text) {
  if (console.terminal == nullptr) {
    console.out << text;
    return;
  }
  const std::vector<PrintedLine> lines = console.terminal->breaker.lay_out(text, console.terminal->columns());
  for (bool first = true; const PrintedLine& line : lines) {
    if (!first) console.out << '\n';
    first = false;
    console.out << std::string(line.indent, ' ') << line.text;
  }
}

}  // namespace

DescriptorInput::int_type DescriptorInput::underflow() {
  for (;;) {
    const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
    if (got > 0) {
      setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
      return traits_type::to_int_type(buffer_[0]);
    }
    if (got < 0 && errno == EINTR) continue;
    // On Linux EWOULDBLOCK is EAGAIN.
    static_assert(EAGAIN == EWOULDBLOCK);
    if (got < 0 && errno == EAGAIN) {
      pollfd waiting{fd_, POLLIN, 0};
      if (::poll(&waiting, 1, -1) >= 0 || errno == EINTR) continue;
    }
    return traits_type::eof();
  }
}

void print_line(Console& console, std::string_view text) {
  write_text(console, text);
  console.out << '\n';
}

bool output_flushed(Console& console) { return static_cast<bool>(console.out.flush()); }

Reply prompt_line(Console& console, std::string_view prompt) {
  write_text(console, prompt);
  if (!output_flushed(console)) return {Flow::output_failed, {}};
  return read_bounded_line(console.in);
}

}  // namespace quillomere
