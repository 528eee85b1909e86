// Replacing a small file so that readers see either the old content or the new.
#pragma once

#include <filesystem>
#include <string_view>

namespace quillomere {

// Writes `content` to a fresh temporary file beside `target`, syncs it, renames it over
// `target` and syncs the folder. On failure the temporary file is removed and `target`
// is left as it was.
bool replace_file_atomically(const std::filesystem::path& target, std::string_view content);

}  // namespace quillomere
