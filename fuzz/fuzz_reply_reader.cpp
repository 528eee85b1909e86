// Feeds arbitrary bytes to the readers of the learner's replies and checks their answers,
// against a plain reference for replies that are all ASCII.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "text.hpp"

namespace {

bool is_ascii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// read_choice as it reads ASCII: white space around, one sign, digits with single
// underscores between them.
std::optional<std::size_t> reference_choice(std::string_view reply, std::size_t option_count) {
  const auto is_space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!reply.empty() && is_space(reply.front())) reply.remove_prefix(1);
  while (!reply.empty() && is_space(reply.back())) reply.remove_suffix(1);
  bool negative = false;
  if (!reply.empty() && (reply.front() == '+' || reply.front() == '-')) {
    negative = reply.front() == '-';
    reply.remove_prefix(1);
  }
  if (reply.empty() || reply.front() == '_' || reply.back() == '_') return std::nullopt;
  std::size_t value = 0;
  bool too_large = false;
  char previous = 0;
  for (const char c : reply) {
    if (c == '_') {
      if (previous == '_') return std::nullopt;
    } else if (c >= '0' && c <= '9') {
      if (!too_large) value = value * 10 + static_cast<std::size_t>(c - '0');
      too_large = too_large || value > option_count;
    } else {
      return std::nullopt;
    }
    previous = c;
  }
  if (negative || too_large || value < 1) return std::nullopt;
  return value;
}

// The reply with every ASCII digit written as its full-width form.
std::string full_width_digits(std::string_view reply) {
  std::string wide;
  for (const char c : reply) {
    if (c >= '0' && c <= '9') {
      wide += "\xEF\xBC";
      wide += static_cast<char>(0x90 + (c - '0'));
    } else {
      wide += c;
    }
  }
  return wide;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view reply(reinterpret_cast<const char*>(data), size);

  for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{4}, std::size_t{1000}}) {
    const std::optional<std::size_t> choice = quillomere::read_choice(reply, count);
    if (choice) FUZZ_CHECK(*choice >= 1 && *choice <= count);
    // Ideographic spaces around a reply are white space like any other.
    FUZZ_CHECK(quillomere::read_choice("\u3000" + std::string(reply) + "\u3000", count) == choice);
    if (is_ascii(reply)) {
      FUZZ_CHECK(choice == reference_choice(reply, count));
      FUZZ_CHECK(quillomere::read_choice(full_width_digits(reply), count) == choice);
    }
  }
  const std::optional<std::size_t> any = quillomere::read_choice(reply, std::numeric_limits<std::size_t>::max());
  if (any) FUZZ_CHECK(*any >= 1);

  const std::string_view trimmed = quillomere::trim_line(reply);
  FUZZ_CHECK(trimmed.empty() ||
             (trimmed.data() >= reply.data() && trimmed.data() + trimmed.size() <= reply.data() + reply.size()));
  FUZZ_CHECK(quillomere::trim_line(trimmed) == trimmed);

  const std::string lower = quillomere::to_lower(reply);
  FUZZ_CHECK(quillomere::valid_utf8_prefix(lower) == lower.size());
  if (is_ascii(reply)) {
    std::string expected(reply);
    for (char& c : expected) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    FUZZ_CHECK(lower == expected);
  }
  return 0;
}
