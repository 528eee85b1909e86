// Feeds arbitrary JSON values to the canonical encoding, as further members of questions,
// and checks the equality of records that it decides: blind to member order and number
// spelling, not to member names, and bounded in depth however the values are nested.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bank_file.hpp"
#include "fuzz_check.hpp"
#include "json_canonical.hpp"
#include "json_read.hpp"

namespace {

using quillomere::BankReading;

std::string entry(std::string_view members) {
  return R"({"text": "t", "options": ["a"], "answer": "a", "explanation": "e")" + std::string(members) + "}";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Two values, split at the first line end; the first byte also sets a nesting depth.
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\n');
  const std::string_view a = input.substr(0, split);
  const std::string_view b = split == std::string_view::npos ? std::string_view{} : input.substr(split + 1);
  const std::string a_member = ", \"x\": " + std::string(a);
  const std::string b_member = ", \"y\": " + std::string(b);

  // The same members in either order, and twice with the earlier one overridden.
  const BankReading reading =
      quillomere::read_bank_text("[" + entry(a_member + b_member) + "," + entry(b_member + a_member) + "," +
                                 entry(", \"x\": 0" + a_member + b_member) + "]");
  if (reading.status == BankReading::Status::loaded) {
    const auto& q = reading.bank.questions;
    FUZZ_CHECK(q.size() == 3 && q[0] == q[1] && q[1] == q[2]);
  }

  // The value wrapped in arrays: readable up to the depth bound, refused beyond it.
  const std::size_t depth = size == 0 ? 0 : static_cast<unsigned char>(data[0]) * 8;
  const BankReading alone = quillomere::read_bank_text("[" + entry(a_member) + "]");
  const BankReading wrapped = quillomere::read_bank_text(
      "[" + entry(", \"x\": " + std::string(depth, '[') + std::string(a) + std::string(depth, ']')) + "]");
  // With no bracket, comma or colon the value is one scalar; otherwise it may end the
  // member early and add members of its own, which no longer parse inside an array.
  const bool scalar = a.find_first_of("[{,:") == std::string_view::npos;
  if (alone.status == BankReading::Status::loaded && scalar && depth < quillomere::json::MAX_DEPTH) {
    FUZZ_CHECK(wrapped.status == BankReading::Status::loaded);
  }
  if (depth > quillomere::json::MAX_DEPTH) FUZZ_CHECK(wrapped.status == BankReading::Status::not_json);

  // Equal records are not all records: a further member tells a question apart by its
  // name and by being there at all.
  if (alone.status == BankReading::Status::loaded && scalar) {
    const BankReading others =
        quillomere::read_bank_text("[" + entry(", \"y\": " + std::string(a)) + "," + entry("") + "]");
    FUZZ_CHECK(others.status == BankReading::Status::loaded);
    const auto& q = others.bank.questions;
    FUZZ_CHECK(alone.bank.questions[0] != q[0] && alone.bank.questions[0] != q[1]);
  }

  // A number means the same with a zero fraction or exponent added.
  if (const auto number = quillomere::json::canonical_number(a)) {
    if (a.find_first_of(".eE") == std::string_view::npos) {
      FUZZ_CHECK(quillomere::json::canonical_number(std::string(a) + ".0") == number);
      FUZZ_CHECK(quillomere::json::canonical_number(std::string(a) + "e0") == number);
    }
  }
  return 0;
}
