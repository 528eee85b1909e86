// One entry of a bank's array: its members read into a Question, or the problems that
// make it none.
#pragma once

#include <simdjson.h>

#include <cstddef>

#include "bank_file.hpp"
#include "json_read.hpp"

namespace quillomere {

// The levels of an entry and of its members, counted as json::MAX_DEPTH counts them.
inline constexpr std::size_t ENTRY_LEVEL = 2;
inline constexpr std::size_t MEMBER_LEVEL = 3;

// Reads one entry, numbered `number`, into the end of `reading.bank.questions`. A
// well-formed entry that is no question adds its problems to `reading.problems`
// instead.
simdjson::error_code read_entry(simdjson::ondemand::value entry, std::size_t number, BankReading& reading);

}  // namespace quillomere
