/*
 * Reads and writes the progress file's JSON text. read_saved_position parses it with simdjson's
 * on-demand API and walks every member of the top-level object. It checks each value fully,
 * requires the document to end after the object, and only then turns the raw "last_index" token
 * into a number. progress_text writes the form that this reader accepts.
 */
#include "progress_file.hpp"

#include <simdjson.h>

#include <charconv>
#include <string>
#include <system_error>

#include "json_canonical.hpp"
#include "json_read.hpp"

namespace quillomere {

namespace ondemand = simdjson::ondemand;

// The members of the progress file's object stand at the document's second level.
constexpr std::size_t MEMBER_LEVEL = 2;

std::optional<std::size_t> read_saved_position(std::string_view json_text) {
  // A byte order mark is refused before any parsing.
  if (json::starts_with_byte_order_mark(json_text)) return std::nullopt;
  // padded_string copies the text into a buffer with the trailing padding that simdjson's parser
  // requires.
  const simdjson::padded_string text(json_text);
  ondemand::parser parser;
  ondemand::document document;
  ondemand::object object;
  if (parser.iterate(text).get(document) != simdjson::SUCCESS ||
      document.get_object().get(object) != simdjson::SUCCESS) {
    return std::nullopt;
  }
  std::optional<std::string_view> position_token;
  for (auto field_result : object) {
    ondemand::field field;
    std::string_view name;
    if (std::move(field_result).get(field) != simdjson::SUCCESS ||
        json::member_name(field, name) != simdjson::SUCCESS) {
      return std::nullopt;
    }
    ondemand::value v = field.value();
    ondemand::json_type type;
    if (v.type().get(type) != simdjson::SUCCESS) return std::nullopt;
    if (name == "last_index") {
      // A non-number records an empty token, so the member counts as present but fails the digit
      // check below. A repeated "last_index" keeps its last value.
      position_token = type == ondemand::json_type::number ? std::optional(json::trim_token(v.raw_json_token()))
                                                           : std::optional(std::string_view{});
    }
    // Every member's value, not only last_index, must pass check_value; otherwise the whole file
    // gives no position.
    if (json::check_value(v, MEMBER_LEVEL) != simdjson::SUCCESS) return std::nullopt;
  }
  if (!json::read_to_end(document) || !position_token) return std::nullopt;

  // Only plain decimal digits: a sign, fraction or exponent is no saved position.
  const std::string_view digits = *position_token;
  std::size_t position = 0;
  // from_chars rejects what is no plain count. "-1" fails at the sign, "1.5" stops before the end,
  // and a value above the size_t maximum gives result_out_of_range.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), position);
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return position;
}

// For example, 15 gives {"last_index": 15}.
std::string progress_text(std::size_t index) { return "{\"last_index\": " + std::to_string(index) + "}"; }

}  // namespace quillomere
