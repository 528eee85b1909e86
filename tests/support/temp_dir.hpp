// A fresh temporary directory, removed again with everything in it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quillomere::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes `content` to `name` under the directory, creating folders as needed.
  void write(const std::filesystem::path& name, std::string_view content) const;
  // The whole content of `name` under the directory.
  std::string read(const std::filesystem::path& name) const;

 private:
  std::filesystem::path path_;
};

// Makes a temporary directory the working directory for the lifetime of the object.
class InTempDir : public TempDir {
 public:
  InTempDir();
  ~InTempDir();

 private:
  std::filesystem::path previous_;
};

// The whole content of a file; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);

// The question bank that ships with the program, as it is in the source tree.
inline const std::filesystem::path SHIPPED_BANK = QUILLOMERE_SOURCE_DIR "/data/new_questions.json";

}  // namespace quillomere::testing
