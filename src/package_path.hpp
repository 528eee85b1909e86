// Where the shipped data files lie while the program runs.
#pragma once

#include <filesystem>
#include <optional>

namespace quillomere {

// The installed data folder when this executable runs from an installed tree (found
// relative to the executable, so the tree may be moved); otherwise the absolute
// current working directory. Nothing when the working directory cannot be determined.
std::optional<std::filesystem::path> resource_folder();

}  // namespace quillomere
