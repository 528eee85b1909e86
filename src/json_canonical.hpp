// A canonical encoding of JSON values, under which equal values (member order, duplicate
// members and number spelling aside) give equal bytes: what record equality compares.
//
// On Demand checks numbers and literals only when they are read, so every value
// passed here is read whole: a value that is not valid JSON gives an error.
#pragma once

#include <simdjson.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json_read.hpp"

namespace quillomere::json {

// The canonical decimal form of a JSON number token, exact for any length and
// exponent: 1, 1.0, 10e-1 and 1e0 give the same form. Nothing when the token
// is not a JSON number.
std::optional<std::string> canonical_number(std::string_view token);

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
