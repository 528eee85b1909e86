// Where a JSON text breaks, and places in a text as lines and columns. Knows nothing of
// what the text holds.
#pragma once

#include <simdjson.h>

#include <cstddef>
#include <optional>
#include <string_view>

namespace quillomere {

// A place in a text file, both counted from 1; the column counts characters.
struct TextPosition {
  std::size_t line = 1;
  std::size_t column = 1;
  bool operator==(const TextPosition&) const = default;
};

// The place of a byte offset in a text.
TextPosition position_in(std::string_view text, std::size_t offset);

// Byte offsets to places, walking the text forward once while the offsets rise.
class PositionCursor {
 public:
  explicit PositionCursor(std::string_view text) : text_(text) {}

  TextPosition at(std::size_t offset);

 private:
  std::string_view text_;
  std::size_t offset_ = 0;
  TextPosition position_;
};

// Where the parser's structural scan of `text` failed: simdjson names the kind of fault
// but not its place. Nothing when the place cannot be told.
std::optional<std::size_t> scan_error_offset(std::string_view text);

// Where reading `document`, a document over `text`, stopped: the earlier of the parser's
// place and an unclosed or followed top-level value.
std::optional<std::size_t> stop_offset(simdjson::ondemand::document& document, std::string_view text);

// Where reading a top-level value of `type` that is no array stopped.
std::size_t scalar_stop_offset(simdjson::ondemand::document& document, simdjson::ondemand::json_type type,
                               std::string_view text);

}  // namespace quillomere
