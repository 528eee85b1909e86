#include "json_location.hpp"

#include <algorithm>

#include "json_canonical.hpp"
#include "json_read.hpp"
#include "text.hpp"

namespace quillomere {

namespace ondemand = simdjson::ondemand;
using simdjson::SUCCESS;

namespace {

// Where the string that opens at `quote` ends: the offset of its closing quote, or of the
// first control character in it, which no JSON string may hold; the size of the text
// when it is not closed.
std::size_t string_end(std::string_view text, std::size_t quote) {
  for (std::size_t i = quote + 1; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\\') {
      ++i;
    } else if (c == '"' || c < 0x20) {
      return i;
    }
  }
  return text.size();
}

// The offset just after the top-level value that begins at `start`, in a text whose
// strings are well-formed; nothing when the value is not closed before the text ends.
std::optional<std::size_t> end_of_top_value(std::string_view text, std::size_t start) {
  std::size_t depth = 0;
  for (std::size_t i = start; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      i = string_end(text, i);
      if (i == text.size()) return std::nullopt;
      if (depth == 0) return i + 1;
    } else if (c == '[' || c == '{') {
      ++depth;
    } else if (c == ']' || c == '}') {
      if (depth <= 1) return i + 1;
      --depth;
    } else if (depth == 0 && (json::is_json_white_space(c) || c == ',' || c == ':')) {
      return i;  // a scalar ends before this character
    }
  }
  if (depth > 0) return std::nullopt;
  return text.size();
}

// Where the top-level value is not closed (the end of the text) or is followed by more
// than white space (where that begins). The parser stops on these without saying where.
std::optional<std::size_t> locate_end_error(std::string_view text) {
  const std::size_t start = json::skip_white_space(text, 0);
  if (start == text.size()) return std::nullopt;
  const std::optional<std::size_t> end = end_of_top_value(text, start);
  if (!end) return text.size();
  const std::size_t after = json::skip_white_space(text, *end);
  return after < text.size() ? std::optional(after) : std::nullopt;
}

}  // namespace

TextPosition position_in(std::string_view text, std::size_t offset) {
  TextPosition position;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++position.line;
      position.column = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++position.column;
    }
  }
  return position;
}

TextPosition PositionCursor::at(std::size_t offset) {
  if (offset < offset_) {
    offset_ = 0;
    position_ = {};
  }
  const TextPosition step = position_in(text_.substr(offset_), offset - offset_);
  if (step.line > 1) {
    position_.line += step.line - 1;
    position_.column = step.column;
  } else {
    position_.column += step.column - 1;
  }
  offset_ = offset;
  return position_;
}

std::optional<std::size_t> scan_error_offset(std::string_view text) {
  const std::string_view valid = text.substr(0, valid_utf8_prefix(text));
  for (std::size_t i = 0; i < valid.size(); ++i) {
    if (valid[i] != '"') continue;
    const std::size_t end = string_end(valid, i);
    // A string still open where the valid UTF-8 ends: the fault is the invalid byte when
    // there is one, else the string that is never closed.
    if (end == valid.size()) return valid.size() < text.size() ? valid.size() : i;
    if (valid[end] != '"') return end;
    i = end;
  }
  if (valid.size() < text.size()) return valid.size();
  return std::nullopt;
}

// The parser's place is unknown when it names the first character of a
// text that starts with a well-formed bracket.
std::optional<std::size_t> stop_offset(ondemand::document& document, std::string_view text) {
  std::optional<std::size_t> parser_offset;
  const char* location = nullptr;
  if (document.current_location().get(location) == SUCCESS) {
    parser_offset = static_cast<std::size_t>(location - text.data());
  }
  const std::optional<std::size_t> end_error = locate_end_error(text);
  const std::size_t start = json::skip_white_space(text, 0);
  const bool container = start < text.size() && (text[start] == '[' || text[start] == '{');
  if (parser_offset && container && *parser_offset <= start) parser_offset.reset();
  if (parser_offset && end_error) return std::min(*parser_offset, *end_error);
  if (end_error) return end_error;
  return parser_offset ? parser_offset : std::optional(text.size());
}

// A well-formed number with
// more after it stops where the more begins; the parser would name the number.
std::size_t scalar_stop_offset(ondemand::document& document, ondemand::json_type type, std::string_view text) {
  const std::optional<std::size_t> end_error = locate_end_error(text);
  if (type == ondemand::json_type::number && end_error) {
    const std::size_t start = json::skip_white_space(text, 0);
    std::size_t end = start;
    while (end < text.size() && !json::is_json_white_space(text[end]) &&
           std::string_view(",:[]{}").find(text[end]) == std::string_view::npos) {
      ++end;
    }
    if (json::canonical_number(text.substr(start, end - start))) return *end_error;
  }
  return stop_offset(document, text).value_or(text.size());
}

}  // namespace quillomere
