// Checks that a bank file is one that authors can ship: well-formed, every question one
// that a learner can answer, and nothing in it that would harm a learner's screen or
// study. Also sums up the mix of a bank for its authors.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bank_file.hpp"

namespace quillomere {

// The values of the authors' members "category" and "level" that the shipped bank uses.
inline constexpr std::array<std::string_view, 8> CATEGORIES = {"語彙",   "品詞",   "動詞の形", "前置詞・接続詞",
                                                               "代名詞", "関係詞", "準動詞",   "比較・数量"};
inline constexpr std::array<std::string_view, 4> LEVELS = {"400", "600", "730", "860"};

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

// For a bank that loaded: questions per category and per level, with their shares, the
// mean level of each block of 100, and the windows of five that hold fewer than three
// categories. One line each.
std::vector<std::string> summarize_bank(const BankReading& reading);

}  // namespace quillomere
