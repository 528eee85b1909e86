// The text of the progress file, which holds the continue-mode position.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillomere {

// A progress file as written is under 40 bytes; anything much longer holds no position
// and is not worth reading.
inline constexpr std::size_t MAX_PROGRESS_BYTES = 4096;

// The saved position held by progress-file text; nothing when it holds none that is a
// non-negative whole number of the position type.
std::optional<std::size_t> read_saved_position(std::string_view json_text);

// The exact text written for a position: {"last_index": N}, with no line end.
std::string progress_text(std::size_t index);

}  // namespace quillomere
