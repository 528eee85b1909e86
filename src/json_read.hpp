// Strict reading of JSON values through simdjson's On Demand API: the texts of strings
// and names where they stand, white space, the end of a document and the nesting bound.
#pragma once

#include <simdjson.h>

#include <cstddef>
#include <string_view>

namespace quillomere::json {

using simdjson::error_code;
using simdjson::ondemand::value;

// A UTF-8 byte-order mark, which JSON text must not begin with.
bool starts_with_byte_order_mark(std::string_view text);

// True once the document has been read to its end with nothing after the top-level value.
bool read_to_end(simdjson::ondemand::document& document);

// The four characters that JSON takes for white space between tokens.
inline bool is_json_white_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The offset of the first character at or after `at` that is no JSON white space.
inline std::size_t skip_white_space(std::string_view text, std::size_t at) {
  while (at < text.size() && is_json_white_space(text[at])) ++at;
  return at;
}

// The token without the white space that simdjson leaves after it. Inline, and a plain
// loop: it runs for every string of a bank.
inline std::string_view trim_token(std::string_view token) {
  std::size_t end = token.size();
  while (end > 0 && is_json_white_space(token[end - 1])) --end;
  return token.substr(0, end);
}

// The content of a string value. It views the input itself when the string has no
// escapes, and otherwise the parser's own string buffer, so that the parser's buffer
// holds only the few strings that need unescaping.
inline error_code string_content(value v, std::string_view& out) {
  const std::string_view token = trim_token(v.raw_json_token());
  if (token.size() >= 2 && token.find('\\') == std::string_view::npos) {
    out = token.substr(1, token.size() - 2);
    return simdjson::SUCCESS;
  }
  return v.get_string().get(out);
}

// The unescaped name of an object member, viewed like string_content. A name comes
// without its token's length, so the scan for its end runs to the closing quote, within
// the text: simdjson has checked that every string is closed.
inline error_code member_name(simdjson::ondemand::field& field, std::string_view& out) {
  const char* const name = field.key().raw();
  for (const char* c = name; *c != '\\'; ++c) {
    if (*c == '"') {
      out = std::string_view(name, static_cast<std::size_t>(c - name));
      return simdjson::SUCCESS;
    }
  }
  return field.unescaped_key().get(out);
}

// The deepest nesting of arrays and objects that a document may have, counting its
// top-level value as level 1; a deeper one is a DEPTH_ERROR. It bounds the encoder's
// recursion, which a file would otherwise decide.
inline constexpr std::size_t MAX_DEPTH = simdjson::DEFAULT_MAX_DEPTH;

}  // namespace quillomere::json
