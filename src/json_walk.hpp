// Strict reading of JSON values through simdjson's On Demand API, and a canonical
// encoding of values under which equal values (member order, duplicate members and
// number spelling aside) give equal bytes.
//
// On Demand checks numbers and literals only when they are read, so every value
// passed here is read whole: a value that is not valid JSON gives an error.
#pragma once

#include <simdjson.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillomere::json {

using simdjson::error_code;
using simdjson::ondemand::value;

// The canonical decimal form of a JSON number token, exact for any length and
// exponent: 1, 1.0, 10e-1 and 1e0 give the same form. Nothing when the token
// is not a JSON number.
std::optional<std::string> canonical_number(std::string_view token);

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

// Appends the canonical encoding of the value, which stands at level `depth` of its
// document: strings as their decoded bytes, numbers by value, object members sorted by
// name with the later of duplicate names kept.
error_code append_canonical(value v, std::string& out, std::size_t depth);

// The canonical encoding of a string with this content.
std::string canonical_string(std::string_view text);

// The encoded value of the member `name` in object content that append_canonical_members
// wrote; nothing when there is no such member.
std::optional<std::string_view> find_canonical_member(std::string_view members, std::string_view name);

// Reads a whole value at level `depth` of its document only to check that it is valid
// JSON and that the document stays within MAX_DEPTH.
error_code check_value(value v, std::size_t depth);

// Writes the members of one object, as append_canonical encodes an object's content,
// straight into `out`: sorted by name, the later of duplicate names kept. Members are
// encoded where they stand as they are read, and moved only when they came out of order,
// so that nesting never copies what is inside.
class CanonicalMembers {
 public:
  explicit CanonicalMembers(std::string& out) : out_(out), start_(out.size()) {}

  // Appends one member whose value stands at level `depth` of its document.
  error_code add(std::string_view name, value v, std::size_t depth);
  // Puts the members in order; call once, after the last add.
  void finish();

 private:
  // Where a member's encoding begins and ends in `out_`, counted from `start_`: its
  // encoded name, then its value. Two 32-bit offsets only, as an object may have
  // millions of members; an object whose encoding outgrows them is refused.
  struct Span {
    std::uint32_t begin;
    std::uint32_t end;
  };
  [[nodiscard]] std::string_view name_of(const Span& span) const;

  std::string& out_;
  std::size_t start_;
  std::vector<Span> spans_;
};

}  // namespace quillomere::json
