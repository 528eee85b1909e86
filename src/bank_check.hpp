// Checks that a bank file is one that authors can ship: well-formed, every question one
// that a learner can answer, and nothing in it that would harm a learner's screen or
// study.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bank_file.hpp"

namespace quillomere {

enum class Severity {
  error,    // the program cannot use the bank as meant
  warning,  // the bank loads, but the content should not reach a learner
};

struct Finding {
  Severity severity = Severity::error;
  std::optional<TextPosition> position;  // none when the file could not be read
  std::string message;                   // Japanese, naming the entry by its registration number
};

// Hands every finding of the reading to `report`, in file order, as soon as it is made,
// so that a bank of millions of faults costs no memory for its findings; none for a
// bank that is ready to ship.
void check_bank(const BankReading& reading, const std::function<void(const Finding&)>& report);

// "FILE:LINE:COLUMN: error: MESSAGE", the form that editors and CI jump to.
std::string format_finding(std::string_view file_name, const Finding& finding);

}  // namespace quillomere
