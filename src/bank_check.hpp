// Checks that a bank file is one that authors can ship: well-formed, and every question
// one that a learner can answer.
#pragma once

#include <string>
#include <vector>

#include "data_files.hpp"

namespace quillomere {

// Every problem of the reading, one Japanese sentence each, in file order; none for a
// bank that is ready to ship. `file_name` names the file in the messages.
std::vector<std::string> bank_problems(const BankReading& reading, const std::string& file_name);

}  // namespace quillomere
