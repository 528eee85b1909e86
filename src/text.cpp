/*
 * Provides UTF-8 helpers built on one decoder, decode_at, which gives ICU at most four bytes from
 * an offset, so offsets stay size_t. Trimming, control escaping, measuring the valid prefix and
 * reading a choice all step through text by decode_at's next offset. Ill-formed bytes decode to a
 * negative code point, and callers keep them as they are. Lower-casing instead converts through an
 * ICU UnicodeString with the root locale.
 */
#include "text.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace quillomere {
namespace {

// trim_line strips these four controls in addition to White_Space characters.
bool is_separator_control(char32_t c) { return c >= 0x1C && c <= 0x1F; }

// ICU counts in int32_t, so it only ever sees the few bytes that one code point can take:
// offsets into texts of any size stay size_t.
constexpr std::size_t MAX_SEQUENCE_BYTES = 4;

template <typename Predicate>
std::string_view trim_where(std::string_view s, Predicate strip) {
  // begin starts at s.size() to mean nothing has been kept yet, and end marks the byte just after
  // the last kept code point. For "  a b ", begin becomes 2 and end 5, giving "a b". A text that
  // is all stripped leaves begin >= end and gives an empty view.
  std::size_t begin = s.size();
  std::size_t end = 0;
  for (std::size_t i = 0; i < s.size();) {
    const Decoded d = decode_at(s, i);
    // A negative code point is ill-formed input and is always kept, never trimmed.
    if (d.c < 0 || !strip(static_cast<char32_t>(d.c))) {
      if (begin == s.size()) begin = i;
      end = d.next;
    }
    i = d.next;
  }
  return begin < end ? s.substr(begin, end - begin) : std::string_view{};
}

}  // namespace

Decoded decode_at(std::string_view text, std::size_t i) {
  // substr clamps the window at the end of the text. A sequence cut short there decodes as
  // ill-formed and still advances by at least one byte, so every caller's loop ends.
  const std::string_view window = text.substr(i, MAX_SEQUENCE_BYTES);
  const auto* bytes = reinterpret_cast<const uint8_t*>(window.data());
  const auto length = static_cast<int32_t>(window.size());
  int32_t offset = 0;
  UChar32 c = 0;
  // NOLINTNEXTLINE(bugprone-inc-dec-in-conditions): ICU's decoding macro advances offset as it reads.
  U8_NEXT(bytes, offset, length, c);
  return {c, i + static_cast<std::size_t>(offset)};
}

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

std::string visible_controls(std::string_view text, bool keep_line_feeds) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Decoded d = decode_at(text, i);
    // Ill-formed bytes are copied unchanged; only well-formed control characters are escaped.
    const bool shown_raw = d.c < 0 || !is_control(static_cast<char32_t>(d.c)) || (keep_line_feeds && d.c == '\n');
    if (shown_raw) {
      shown.append(text.substr(i, d.next - i));
    } else {
      std::array<char, 8> escape{};
      std::snprintf(escape.data(), escape.size(), "\\u%04X", static_cast<unsigned>(d.c));
      shown += escape.data();
    }
    i = d.next;
  }
  return shown;
}

std::size_t valid_utf8_prefix(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const Decoded d = decode_at(text, i);
    // The loop stops at the first ill-formed sequence, so i is the length of the valid prefix.
    if (d.c < 0) break;
    i = d.next;
  }
  return i;
}

bool is_white_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0; }

std::string_view trim_line(std::string_view line) {
  return trim_where(line, [](char32_t c) { return is_white_space(c) || is_separator_control(c); });
}

std::string to_lower(std::string_view text) {
  // ICU counts in int32_t; a reply is far shorter.
  const std::string_view counted = text.substr(0, std::numeric_limits<int32_t>::max());
  std::string result;
  icu::UnicodeString::fromUTF8(icu::StringPiece(counted.data(), static_cast<int32_t>(counted.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(result);
  return result;
}

std::optional<std::size_t> read_choice(std::string_view reply, std::size_t option_count) {
  const std::string_view number = trim_where(reply, is_white_space);
  std::size_t i = 0;
  bool negative = false;
  // Only one ASCII sign is taken. In "+-3" the second sign is then no digit, and the reply is
  // rejected.
  if (!number.empty() && (number[0] == '+' || number[0] == '-')) {
    negative = number[0] == '-';
    i = 1;
  }
  // Any digit beyond this bound already makes the reply out of range, so the value saturates.
  constexpr std::size_t saturated = std::numeric_limits<std::size_t>::max() / 10 - 10;
  // While value is below saturated, value*10+9 stays under the size_t maximum, so adding a digit
  // never wraps.
  std::size_t value = 0;
  bool previous_was_digit = false;
  bool any_digit = false;
  while (i < number.size()) {
    const Decoded d = decode_at(number, i);
    // "1_0" reads as 10. "_1" and "1__0" fail here, and "1_" fails the check after the loop.
    if (d.c == '_') {
      if (!previous_was_digit) return std::nullopt;
      previous_was_digit = false;
    } else {
      // u_charDigitValue gives a decimal value for digits of other scripts as well, such as
      // full-width digits. Anything that is not a digit gives -1 and rejects the reply.
      const int32_t digit = d.c < 0 ? -1 : u_charDigitValue(d.c);
      if (digit < 0 || digit > 9) return std::nullopt;
      value = value >= saturated ? saturated : value * 10 + static_cast<std::size_t>(digit);
      previous_was_digit = true;
      any_digit = true;
    }
    i = d.next;
  }
  if (!any_digit || !previous_was_digit) return std::nullopt;
  // "0" and "-0" are rejected here, as is any number above option_count. With four options, "+2"
  // gives 2.
  if (negative || value < 1 || value > option_count) return std::nullopt;
  return value;
}

}  // namespace quillomere
