// Text handling for the learner's typed lines: trimming, lower-casing and reading a choice number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillomere {

// One code point of UTF-8 text and the offset just after it; `c` is negative for an
// ill-formed sequence, which then takes at least one byte.
struct Decoded {
  std::int32_t c;
  std::size_t next;
};

// The code point that begins at byte `i` of `text`, for texts of any size.
Decoded decode_at(std::string_view text, std::size_t i);

// The length in bytes of the longest prefix of `text` that is valid UTF-8.
std::size_t valid_utf8_prefix(std::string_view text);

// True for the C0 and C1 control characters and DEL (U+0000..U+001F, U+007F..U+009F),
// which a terminal may take for the start of an escape sequence.
bool is_control(char32_t c);

// The text with every control character written as the JSON escape an author would
// write for it (`\u001B`), so that none reaches a terminal raw; line feeds stay when
// `keep_line_feeds`. The text is valid UTF-8, as every text read from a bank is.
std::string visible_controls(std::string_view text, bool keep_line_feeds = false);

// True for the characters with the Unicode White_Space property.
bool is_white_space(char32_t c);

// Removes white space and the separator controls U+001C..U+001F from both ends.
// Bytes that are not valid UTF-8 are kept: they are never white space.
std::string_view trim_line(std::string_view line);

// Lower-cases a reply by the full Unicode case mapping; only its first 2 GiB, which ICU's
// lengths can count. Invalid UTF-8 becomes U+FFFD.
std::string to_lower(std::string_view text);

// Reads a reply as a whole number and gives it back when it lies in 1..option_count.
// Accepted: white space around the number, one ASCII sign, decimal digits of any script,
// single underscores between digits.
std::optional<std::size_t> read_choice(std::string_view reply, std::size_t option_count);

}  // namespace quillomere
