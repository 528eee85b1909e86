/*
 * Reads one element of the bank's JSON array, using the simdjson on-demand API, into a Question at
 * the end of the bank. read_members reads each member once: the four known fields go to readers
 * that record a FieldState, and the rest go to CanonicalMembers. report_fields turns any absent or
 * wrongly typed field into a problem, and read_entry then takes the question back out. simdjson
 * errors are returned as they are; a well-formed entry that is no question still returns SUCCESS
 * after recording its problems.
 */
#include "bank_entry.hpp"

#include <array>
#include <string_view>
#include <utility>

#include "concat.hpp"
#include "json_canonical.hpp"

namespace quillomere {

namespace ondemand = simdjson::ondemand;
using simdjson::error_code;
using simdjson::SUCCESS;

namespace {

// What is known of one of the four fields while an entry is read; the last of
// duplicate members decides.
enum class FieldState { absent, valid, wrong_type };

error_code read_string_field(ondemand::value v, std::string_view& out, FieldState& state) {
  ondemand::json_type type;
  if (const error_code error = v.type().get(type)) return error;
  if (type != ondemand::json_type::string) {
    state = FieldState::wrong_type;
    // A value of the wrong type is still read through check_value, so the parser moves past it and
    // any syntax error inside it is returned.
    return json::check_value(v, MEMBER_LEVEL);
  }
  state = FieldState::valid;
  return json::string_content(v, out);
}

error_code read_options_field(ondemand::value v, std::vector<std::string_view>& out, FieldState& state) {
  out.clear();
  ondemand::json_type type;
  if (const error_code error = v.type().get(type)) return error;
  if (type != ondemand::json_type::array) {
    state = FieldState::wrong_type;
    return json::check_value(v, MEMBER_LEVEL);
  }
  ondemand::array array;
  if (const error_code error = v.get_array().get(array)) return error;
  state = FieldState::valid;
  for (auto element : array) {
    ondemand::value option;
    if (const error_code error = element.get(option)) return error;
    if (const error_code error = option.type().get(type)) return error;
    // Once any element is not a string, the state stays wrong_type and later elements are only
    // checked one level deeper than the member. For ["a", 1, "b"], `out` gets "a" and "b" is only
    // validated.
    if (type != ondemand::json_type::string) state = FieldState::wrong_type;
    if (state == FieldState::valid) {
      std::string_view text;
      if (const error_code error = json::string_content(option, text)) return error;
      out.push_back(text);
    } else if (const error_code error = json::check_value(option, MEMBER_LEVEL + 1)) {
      return error;
    }
  }
  return SUCCESS;
}

// What is known of the four fields of an entry once its members have been read.
struct FieldStates {
  FieldState text = FieldState::absent;
  FieldState options = FieldState::absent;
  FieldState answer = FieldState::absent;
  FieldState explanation = FieldState::absent;
};

// Reads every member of an entry into `question`, the further ones into `others`.
error_code read_members(ondemand::object object, Question& question, FieldStates& states,
                        json::CanonicalMembers& others) {
  // Each branch consumes the member's whole value, which the on-demand parser needs before it can
  // move to the next member.
  for (auto field_result : object) {
    ondemand::field field;
    if (const error_code error = std::move(field_result).get(field)) return error;
    std::string_view name;
    if (const error_code error = json::member_name(field, name)) return error;
    error_code error = SUCCESS;
    if (name == "text") {
      error = read_string_field(field.value(), question.text, states.text);
    } else if (name == "options") {
      error = read_options_field(field.value(), question.options, states.options);
    } else if (name == "answer") {
      error = read_string_field(field.value(), question.answer, states.answer);
    } else if (name == "explanation") {
      error = read_string_field(field.value(), question.explanation, states.explanation);
    } else {
      // Any other member is handed to `others` at member depth, which writes into the question's
      // other_members.
      error = others.add(name, field.value(), MEMBER_LEVEL);
    }
    if (error) return error;
  }
  return SUCCESS;
}

// Adds a problem for each of the four fields that is missing or of the wrong type; true
// when there was any.
bool report_fields(const FieldStates& states, std::size_t number, BankReading& reading) {
  // The fixed order means one entry's problems always come in the order text, options, answer,
  // explanation.
  const std::array<std::pair<std::string_view, FieldState>, 4> fields = {{{"text", states.text},
                                                                          {"options", states.options},
                                                                          {"answer", states.answer},
                                                                          {"explanation", states.explanation}}};
  bool any = false;
  for (const auto& [name, state] : fields) {
    if (state == FieldState::valid) continue;
    const bool absent = state == FieldState::absent;
    // Only options has its own wrong-type message, because it must be an array of strings rather
    // than a string.
    const std::string_view wrong_type =
        name == "options" ? "\" が文字列の配列ではありません。" : "\" が文字列ではありません。";
    reading.problems.push_back({number, concat({entry_label(number), absent ? "に \"" : "の \"", name,
                                                absent ? "\" がありません。" : wrong_type})});
    any = true;
  }
  return any;
}

}  // namespace

error_code read_entry(ondemand::value entry, std::size_t number, BankReading& reading) {
  ondemand::json_type type;
  if (const error_code error = entry.type().get(type)) return error;
  // A non-object entry is still walked, so a syntax error inside it is returned. Only then is it
  // recorded as one problem.
  if (type != ondemand::json_type::object) {
    if (const error_code error = json::check_value(entry, ENTRY_LEVEL)) return error;
    reading.problems.push_back({number, entry_label(number) + "がオブジェクトではありません。"});
    return SUCCESS;
  }
  ondemand::object object;
  if (const error_code error = entry.get_object().get(object)) return error;

  // Built in its place in the bank, and taken back out if the entry is no question.
  std::vector<Question>& questions = reading.bank.questions;
  // Emplaced before reading so the string fields and `others` write straight into it. Nothing else
  // is appended while it is read, so the reference stays valid until pop_back.
  Question& question = questions.emplace_back();
  FieldStates states;
  json::CanonicalMembers others(question.other_members);
  if (const error_code error = read_members(object, question, states, others)) return error;
  if (report_fields(states, number, reading)) {
    questions.pop_back();
    return SUCCESS;
  }
  // finish is reached only for a question that is kept.
  others.finish();
  return SUCCESS;
}

}  // namespace quillomere
