/*
 * Checks a text for a leading UTF-8 byte-order mark, and checks whether a document has been read
 * to its end.
 */
#include "json_read.hpp"

namespace quillomere::json {

bool starts_with_byte_order_mark(std::string_view text) { return text.starts_with("\xEF\xBB\xBF"); }

bool read_to_end(simdjson::ondemand::document& document) {
  // simdjson reports OUT_OF_BOUNDS as the location once reading has passed the document's last
  // token.
  return document.current_location().error() == simdjson::OUT_OF_BOUNDS;
}

}  // namespace quillomere::json
