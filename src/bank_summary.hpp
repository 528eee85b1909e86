// The mix of a bank, summed up for its authors.
#pragma once

#include <string>
#include <vector>

#include "bank_file.hpp"

namespace quillomere {

// For a bank that loaded: questions per category and per level, with their shares, the
// mean level of each block of 100, and the windows of five that hold fewer than three
// categories. One line each.
std::vector<std::string> summarize_bank(const BankReading& reading);

}  // namespace quillomere
