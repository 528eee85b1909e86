/*
 * Creates a uniquely named directory under the system temporary folder and removes it recursively
 * on destruction, while InTempDir also makes it the working directory and restores the previous
 * one afterwards.
 */
#include "temp_dir.hpp"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quillomere::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quillomere-test-XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX in place and creates the directory, so `pattern` then
  // holds its real name.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Errors are swallowed so that the destructor never throws.
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::write(const std::filesystem::path& name, std::string_view content) const {
  const std::filesystem::path target = path_ / name;
  std::filesystem::create_directories(target.parent_path());
  // Binary mode writes `content` byte for byte, with no newline translation.
  std::ofstream(target, std::ios::binary) << content;
}

std::string TempDir::read(const std::filesystem::path& name) const { return read_file(path_ / name); }

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// TempDir is built before previous_ is taken and the directory changed; InTempDir's destructor
// restores the old directory before TempDir's removes this one.
InTempDir::InTempDir() : previous_(std::filesystem::current_path()) { std::filesystem::current_path(path()); }

InTempDir::~InTempDir() { std::filesystem::current_path(previous_); }

}  // namespace quillomere::testing
