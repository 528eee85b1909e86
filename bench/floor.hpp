// The floor that reading the bank is measured against: read the file, parse it and build
// the records the plainest way, checking nothing beyond what the parser checks on its way.
#pragma once

#include <simdjson.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "question.hpp"

namespace quillomere::bench {

struct FloorBank {
  simdjson::padded_string text;
  simdjson::ondemand::parser parser;  // its string buffer holds the records' texts
  std::vector<Question> questions;
};

// The records of a bank file; nothing when it cannot be read or is no array of objects.
std::unique_ptr<FloorBank> floor_read(const std::filesystem::path& path);

}  // namespace quillomere::bench
