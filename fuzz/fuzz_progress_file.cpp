// Feeds arbitrary bytes to the reader of the progress file and checks its answer.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "progress_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<std::size_t> position = quillomere::read_saved_position(text);
  // Only plain digits are a position, so they stand in the text as they are.
  if (position) FUZZ_CHECK(text.find(std::to_string(*position)) != std::string_view::npos);
  // White space after the value changes nothing; a byte-order mark in front is refused.
  FUZZ_CHECK(quillomere::read_saved_position(std::string(text) + " \n\t") == position);
  FUZZ_CHECK(!quillomere::read_saved_position("\xEF\xBB\xBF" + std::string(text)));
  return 0;
}
