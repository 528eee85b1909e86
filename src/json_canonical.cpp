/*
 * Encodes JSON values as a canonical text in which equal values encode alike: a string as "s", its
 * byte length, ":" and its bytes; a number as "#", its canonical form and ";"; true, false and
 * null as t, f and n; arrays and objects as brackets around encodings written back to back, with
 * object members sorted by name and a repeated name keeping its last value. append_canonical_at
 * chooses the case by type and recurses through the container helpers. Since every encoding
 * delimits itself, end_of_value can step over one, which find_canonical_member uses to fetch a
 * member without parsing.
 */
#include "json_canonical.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace quillomere::json {
namespace {

using simdjson::SUCCESS;
namespace ondemand = simdjson::ondemand;

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

std::size_t count_digits(std::string_view s, std::size_t from) {
  std::size_t i = from;
  while (i < s.size() && is_ascii_digit(s[i])) ++i;
  return i - from;
}

// The length counts bytes, and because it comes first the bytes may hold ':' or anything else:
// "ab" gives s2:ab.
void append_canonical_string(std::string_view text, std::string& out) {
  out += 's';
  out += std::to_string(text.size());
  out += ':';
  out += text;
}

// The end of the encoded string at `at`: "s", the length, ":", the bytes.
std::size_t end_of_string(std::string_view encoded, std::size_t at) {
  // The first ':' after `at` ends the length, since a length holds only digits. Example:
  // "s2:ab#4e2;" at 0 has its colon at 2 and length 2, so it ends at 5.
  const std::size_t colon = encoded.find(':', at);
  if (colon == std::string_view::npos) return std::string_view::npos;
  std::size_t length = 0;
  const auto [end, error] = std::from_chars(encoded.data() + at + 1, encoded.data() + colon, length);
  // Refuses a length that is not all digits, does not fit, or runs past the end; colon < size, so
  // the subtraction cannot wrap.
  if (error != std::errc{} || end != encoded.data() + colon || length > encoded.size() - colon - 1) {
    return std::string_view::npos;
  }
  return colon + 1 + length;
}

// The end of the encoded value at `at`, found without recursion: containers only count
// their depth, since names and values inside them are encoded alike.
std::size_t end_of_value(std::string_view encoded, std::size_t at) {
  std::size_t depth = 0;
  // A do-while, so a scalar at depth 0 ends after one step, while an opening bracket keeps the
  // loop going until depth is back to 0. Example: "[s1:a#4e2;]" ends at 11.
  do {
    if (at >= encoded.size()) return std::string_view::npos;
    switch (encoded[at]) {
      case 's':
        at = end_of_string(encoded, at);
        break;
      case '#':
        at = encoded.find(';', at);
        if (at != std::string_view::npos) ++at;
        break;
      case '[':
      case '{':
        ++depth;
        ++at;
        break;
      case ']':
      case '}':
        if (depth == 0) return std::string_view::npos;
        --depth;
        ++at;
        break;
      default:  // t, f, n
        ++at;
        break;
    }
    if (at == std::string_view::npos) return at;
  } while (depth > 0);
  return at;
}

// Adds a small signed delta to a decimal magnitude that is larger than |delta|.
std::string add_to_decimal(std::string_view magnitude, std::int64_t delta) {
  std::string digits(magnitude);
  // Walks from the last digit, carrying; ((sum % 10) + 10) % 10 folds the negative remainders of
  // C++'s truncating % into 0..9, and (sum - digit) / 10 is the exact carry. Example:
  // "1000000000000000000" with delta -1 borrows through every zero to give "999999999999999999".
  for (std::size_t i = digits.size(); i-- > 0 && delta != 0;) {
    const std::int64_t sum = (digits[i] - '0') + delta;
    const std::int64_t digit = ((sum % 10) + 10) % 10;
    digits[i] = static_cast<char>('0' + digit);
    delta = (sum - digit) / 10;
  }
  for (; delta > 0; delta /= 10) digits.insert(digits.begin(), static_cast<char>('0' + delta % 10));
  // Drops leading zeros but always keeps one digit.
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
  return digits;
}

// The exponent of the canonical form: written exponent plus delta, exact at any size.
std::string exponent_text(bool written_negative, std::string_view written_digits, std::int64_t delta) {
  written_digits.remove_prefix(std::min(written_digits.find_first_not_of('0'), written_digits.size()));
  constexpr std::size_t exact_int64_digits = 18;
  // Eighteen digits stay below 10^18, well inside int64's range, so the sum is computed directly.
  if (written_digits.size() <= exact_int64_digits) {
    std::int64_t written = 0;
    for (const char c : written_digits) written = written * 10 + (c - '0');
    return std::to_string((written_negative ? -written : written) + delta);
  }
  // |written| >= 10^18 outweighs any delta, so the sign stays the written one.
  const std::string magnitude = add_to_decimal(written_digits, written_negative ? -delta : delta);
  return written_negative ? "-" + magnitude : magnitude;
}

error_code append_canonical_at(value v, std::string& out, std::size_t depth);

error_code append_canonical_array(ondemand::array array, std::string& out, std::size_t depth) {
  out += '[';
  // Elements follow one another with no separators. On an error, what was written so far stays in
  // `out`.
  for (auto element : array) {
    value v;
    if (const error_code error = element.get(v)) return error;
    if (const error_code error = append_canonical_at(v, out, depth + 1)) return error;
  }
  out += ']';
  return SUCCESS;
}

error_code append_canonical_object(ondemand::object object, std::string& out, std::size_t depth) {
  out += '{';
  // Members are appended as they come, and finish puts them in order before the closing brace.
  CanonicalMembers members(out);
  for (auto field_result : object) {
    ondemand::field field;
    if (const error_code error = std::move(field_result).get(field)) return error;
    std::string_view name;
    if (const error_code error = member_name(field, name)) return error;
    if (const error_code error = members.add(name, field.value(), depth + 1)) return error;
  }
  members.finish();
  out += '}';
  return SUCCESS;
}

error_code append_canonical_at(value v, std::string& out, std::size_t depth) {
  ondemand::json_type type;
  if (const error_code error = v.type().get(type)) return error;
  switch (type) {
    case ondemand::json_type::array: {
      // Depth is checked only on entering a container, so no scalar is refused for depth.
      if (depth > MAX_DEPTH) return simdjson::DEPTH_ERROR;
      ondemand::array array;
      if (const error_code error = v.get_array().get(array)) return error;
      return append_canonical_array(array, out, depth);
    }
    case ondemand::json_type::object: {
      if (depth > MAX_DEPTH) return simdjson::DEPTH_ERROR;
      ondemand::object object;
      if (const error_code error = v.get_object().get(object)) return error;
      return append_canonical_object(object, out, depth);
    }
    case ondemand::json_type::number: {
      // The number's source text is normalized rather than a parsed double, so the form stays
      // exact at any size: 0.1, 1e-1 and 0.10 all give 1e-1.
      const std::optional<std::string> number = canonical_number(trim_token(v.raw_json_token()));
      if (!number) return simdjson::NUMBER_ERROR;
      out += '#';
      out += *number;
      out += ';';
      return SUCCESS;
    }
    case ondemand::json_type::string: {
      std::string_view text;
      if (const error_code error = string_content(v, text)) return error;
      append_canonical_string(text, out);
      return SUCCESS;
    }
    case ondemand::json_type::boolean: {
      bool flag = false;
      if (const error_code error = v.get_bool().get(flag)) return error;
      out += flag ? 't' : 'f';
      return SUCCESS;
    }
    case ondemand::json_type::null: {
      bool is_null = false;
      if (const error_code error = v.is_null().get(is_null)) return error;
      if (!is_null) return simdjson::N_ATOM_ERROR;
      out += 'n';
      return SUCCESS;
    }
  }
  return simdjson::TAPE_ERROR;
}

}  // namespace

// Accepts only JSON's number grammar: an optional '-', an integer part with no leading zero unless
// it is 0, an optional fraction and an optional exponent, each with at least one digit, and
// nothing after. "-", "01", "1." and "+1" give nullopt.
std::optional<std::string> canonical_number(std::string_view token) {
  std::size_t i = 0;
  const bool negative = !token.empty() && token[0] == '-';
  if (negative) ++i;
  const std::size_t integer_length = count_digits(token, i);
  if (integer_length == 0 || (integer_length > 1 && token[i] == '0')) return std::nullopt;
  const std::string_view integer = token.substr(i, integer_length);
  i += integer_length;
  std::string_view fraction;
  if (i < token.size() && token[i] == '.') {
    const std::size_t fraction_length = count_digits(token, ++i);
    if (fraction_length == 0) return std::nullopt;
    fraction = token.substr(i, fraction_length);
    i += fraction_length;
  }
  bool exponent_negative = false;
  std::string_view exponent;
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) exponent_negative = token[i++] == '-';
    const std::size_t exponent_length = count_digits(token, i);
    if (exponent_length == 0) return std::nullopt;
    exponent = token.substr(i, exponent_length);
    i += exponent_length;
  }
  if (i != token.size()) return std::nullopt;

  // The value is these digits times ten to the exponent less the fraction's length, and trailing
  // zeros move into the exponent. Example: "-12.500e+3" gives 12500 with two trailing zeros and
  // delta 2 - 3 = -1, so -125e2.
  std::string digits = std::string(integer) + std::string(fraction);
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  if (digits.empty()) return "0";
  const std::size_t last_nonzero = digits.find_last_not_of('0');
  const std::size_t trailing_zeros = digits.size() - 1 - last_nonzero;
  digits.resize(last_nonzero + 1);
  const auto delta = static_cast<std::int64_t>(trailing_zeros) - static_cast<std::int64_t>(fraction.size());
  return (negative ? "-" : "") + digits + "e" + exponent_text(exponent_negative, exponent, delta);
}

std::string canonical_string(std::string_view text) {
  std::string out;
  append_canonical_string(text, out);
  return out;
}

// Walks name-value pairs as an object's content is encoded. It stops at anything that is not a
// string or cannot be stepped over, and otherwise gives the value of the first pair whose name
// bytes equal `name` exactly.
std::optional<std::string_view> find_canonical_member(std::string_view members, std::string_view name) {
  for (std::size_t at = 0; at < members.size();) {
    if (members[at] != 's') return std::nullopt;
    const std::size_t name_end = end_of_string(members, at);
    if (name_end == std::string_view::npos) return std::nullopt;
    const std::size_t value_end = end_of_value(members, name_end);
    if (value_end == std::string_view::npos) return std::nullopt;
    const std::string_view found = members.substr(at, name_end - at);
    if (found.substr(found.find(':') + 1) == name) return members.substr(name_end, value_end - name_end);
    at = value_end;
  }
  return std::nullopt;
}

error_code CanonicalMembers::add(std::string_view name, value v, std::size_t depth) {
  // Spans are offsets from start_ covering the name and its value, stored as uint32; a member
  // ending beyond that range fails with CAPACITY.
  const std::size_t begin = out_.size() - start_;
  append_canonical_string(name, out_);
  if (const error_code error = append_canonical_at(v, out_, depth)) return error;
  const std::size_t end = out_.size() - start_;
  if (end > std::numeric_limits<std::uint32_t>::max()) return simdjson::CAPACITY;
  spans_.push_back({static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end)});
  return SUCCESS;
}

std::string_view CanonicalMembers::name_of(const Span& span) const {
  const std::string_view encoded = std::string_view(out_).substr(start_ + span.begin, span.end - span.begin);
  const std::size_t colon = encoded.find(':');
  std::size_t length = 0;
  std::from_chars(encoded.data() + 1, encoded.data() + colon, length);
  return encoded.substr(colon + 1, length);
}

void CanonicalMembers::finish() {
  const auto ordered = [this](const Span& a, const Span& b) { return name_of(a) < name_of(b); };
  // Strictly rising names are already the canonical content: the usual case.
  if (std::ranges::adjacent_find(spans_, std::not_fn(ordered)) == spans_.end()) return;
  std::ranges::stable_sort(spans_, ordered);
  std::string content;
  content.reserve(out_.size() - start_);
  for (std::size_t i = 0; i < spans_.size(); ++i) {
    // Only the last of each run of equal names is kept: {"b":1,"a":2,"b":3} becomes s1:a#2e0;
    // followed by s1:b#3e0;.
    const bool overridden_later = i + 1 < spans_.size() && name_of(spans_[i + 1]) == name_of(spans_[i]);
    if (!overridden_later) content.append(out_, start_ + spans_[i].begin, spans_[i].end - spans_[i].begin);
  }
  out_.resize(start_);
  out_ += content;
}

error_code append_canonical(value v, std::string& out, std::size_t depth) { return append_canonical_at(v, out, depth); }

// Encodes into a string that is thrown away, so a value is accepted exactly when it could be
// encoded.
error_code check_value(value v, std::size_t depth) {
  std::string ignored;
  return append_canonical(v, ignored, depth);
}

}  // namespace quillomere::json
