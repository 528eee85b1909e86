/*
 * Finds the shipped data. It first tries the folder QUILLOMERE_DATA_FROM_BIN relative to the
 * executable found through /proc/self/exe, then falls back to the current working directory.
 */
#include "package_path.hpp"

#include <system_error>

#ifndef QUILLOMERE_DATA_FROM_BIN
#error "QUILLOMERE_DATA_FROM_BIN must name the data folder relative to the installed executable"
#endif

namespace quillomere {

std::optional<std::filesystem::path> resource_folder() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    const std::filesystem::path installed = executable.parent_path() / QUILLOMERE_DATA_FROM_BIN;
    if (std::filesystem::is_directory(installed, error)) return installed.lexically_normal();
  }
  // This is reached when /proc/self/exe cannot be read or the installed folder is not a directory.
  std::filesystem::path working = std::filesystem::current_path(error);
  if (error) return std::nullopt;
  return working;
}

}  // namespace quillomere
