/*
 * Turns a BankReading into findings and hands each one to a callback as soon as it is made. A
 * reading with no usable text (unread or not_json) gets a single error. So does an empty bank or a
 * problem about the top-level value. Otherwise check_bank walks the questions in file order and
 * reports the problems of non-question entries in between, so registration numbers stay aligned
 * with the file. For each question it runs check_fields, flags exact duplicates and repeated text
 * across the whole bank, and flags identical option sets within each group of QUIZ_SIZE entries.
 * Findings wraps the callback and turns an entry number into a line and column through a
 * PositionCursor.
 */
#include "bank_check.hpp"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include "bank_tags.hpp"
#include "concat.hpp"
#include "json_read.hpp"
#include "text.hpp"

namespace quillomere {
namespace {

// Only its size is used: count_blanks counts a run of hyphens as a blank when the run is exactly
// this long.
constexpr std::string_view BLANK = "-------";

// A text of the bank inside a finding, with its control characters escaped so that the
// finding stays one line and the terminal shows what is there.
std::string quoted(std::string_view text) { return concat({"「", visible_controls(text), "」"}); }

// Hashes and compares the questions of a bank through pointers, so that telling
// repeated entries apart keeps no copy of any question.
struct SameQuestion {
  // The three text fields are shifted by different amounts, so moving equal strings between fields
  // changes the hash. Options are folded in order with a factor of 31, so reordering them changes
  // it too.
  std::size_t operator()(const Question* question) const {
    const std::hash<std::string_view> hash;
    std::size_t value = hash(question->text) ^ (hash(question->answer) << 1) ^ (hash(question->explanation) << 2);
    for (const std::string_view option : question->options) value = value * 31 + hash(option);
    return value ^ hash(question->other_members);
  }
  // Equality is Question's own operator==, so a duplicate is caught only when the whole question
  // compares equal.
  bool operator()(const Question* a, const Question* b) const { return *a == *b; }
};

// Runs of exactly seven hyphens: the blanks of a text.
std::size_t count_blanks(std::string_view text) {
  std::size_t blanks = 0;
  // At each hyphen the loop measures the whole run and jumps past it, so a longer run is never
  // counted as a blank plus a remainder.
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != '-') {
      ++i;
      continue;
    }
    // When the run reaches the end of the text, find_first_not_of returns npos and min clamps it
    // to size. For example, "x-------" at i = 1 gives 8 - 1 = 7 and counts one blank, while
    // "x--------y" gives a run of 8 and counts none.
    const std::size_t run = std::min(text.find_first_not_of('-', i), text.size()) - i;
    if (run == BLANK.size()) ++blanks;
    i += run;
  }
  return blanks;
}

// The first control character of well-formed UTF-8 text, by the same rule by which the
// quiz shows such characters as escapes: a terminal would take it for the start of an
// escape sequence. An explanation comes in lines, so a line feed there is no fault.
std::optional<char32_t> first_control(std::string_view text, bool line_feeds_allowed = false) {
  for (std::size_t i = 0; i < text.size();) {
    const Decoded d = decode_at(text, i);
    const auto c = static_cast<char32_t>(d.c);
    // Positions where decode_at yields a negative code are passed over, so only decoded characters
    // are judged.
    if (d.c >= 0 && is_control(c) && !(line_feeds_allowed && c == '\n')) return c;
    i = d.next;
  }
  return std::nullopt;
}

std::string code_point(char32_t c) {
  std::array<char, 16> buffer{};
  // Formats at least four uppercase hex digits, so 0x1B becomes "U+001B". Sixteen bytes hold "U+",
  // eight digits and the terminator.
  std::snprintf(buffer.data(), buffer.size(), "U+%04X", static_cast<unsigned>(c));
  return buffer.data();
}

// Hands the findings of the entries to the report, each with its entry's position.
class Findings {
 public:
  // Keeps references to both `reading` and `report`, so both must outlive this object, as they do
  // inside check_bank.
  Findings(const BankReading& reading, const std::function<void(const Finding&)>& report)
      : reading_(reading), positions_(reading.text), report_(report) {}

  void add(std::size_t entry, Severity severity, std::string message) {
    Finding finding{severity, std::nullopt, std::move(message)};
    // An entry with no recorded offset gets a finding with no position. This covers readings made
    // with entry_offsets off and entries that were only checked as JSON.
    if (entry < reading_.entry_offsets.size()) finding.position = positions_.at(reading_.entry_offsets[entry]);
    report_(finding);
  }
  TextPosition at(std::size_t offset) { return positions_.at(offset); }

 private:
  const BankReading& reading_;
  PositionCursor positions_;
  const std::function<void(const Finding&)>& report_;
};

// Errors mark a question the quiz cannot use as meant. Warnings mark content that loads but should
// not reach a learner.
void check_fields(const Question& question, std::size_t entry, Findings& findings) {
  const std::string label = entry_label(entry);
  if (trim_line(question.text).empty()) findings.add(entry, Severity::error, label + "の \"text\" が空です。");
  if (trim_line(question.explanation).empty()) {
    findings.add(entry, Severity::error, label + "の \"explanation\" が空です。");
  }
  // Matching is exact byte equality with no trimming, so an answer must equal exactly one option
  // as written.
  const auto matches = std::ranges::count(question.options, question.answer);
  if (matches == 0) {
    findings.add(entry, Severity::error,
                 label + "の \"answer\" " + quoted(question.answer) + " がどの選択肢とも一致しません。");
  } else if (matches > 1) {
    findings.add(entry, Severity::error,
                 label + "の \"answer\" " + quoted(question.answer) + " が複数の選択肢と一致します。");
  }
  std::set<std::string_view> seen;
  std::set<std::string_view> reported;
  for (const std::string_view option : question.options) {
    // `seen` catches every repeat, and `reported` keeps each repeated text to one finding. A
    // repeat equal to the answer is left out because the multiple-match error above already covers
    // it. For example, options {"a","b","a","a"} with answer "c" give one duplicate finding, for
    // "a".
    if (!seen.insert(option).second && option != question.answer && reported.insert(option).second) {
      findings.add(entry, Severity::error, label + "の選択肢 " + quoted(option) + " が重複しています。");
    }
  }

  if (const std::size_t blanks = count_blanks(question.text); blanks != 1) {
    findings.add(entry, Severity::warning,
                 concat({label, "の \"text\" に空所 ------- がちょうど 1 つではありません（", std::to_string(blanks),
                         " 個）。"}));
  }
  if (question.options.size() != CHOICES) {
    findings.add(
        entry, Severity::warning,
        concat({label, "の選択肢が 4 つではありません（", std::to_string(question.options.size()), " 個）。"}));
  }
  for (std::size_t k = 0; k < question.options.size(); ++k) {
    if (trim_line(question.options[k]).empty()) {
      findings.add(entry, Severity::warning, concat({label, "の選択肢 ", std::to_string(k + 1), " が空です。"}));
    }
  }
  // Returns whether it reported, so the option loop below stops at the first option with a control
  // character, giving at most one such warning for all options.
  const auto check_controls = [&](std::string_view field, std::string_view text, bool line_feeds_allowed = false) {
    if (const std::optional<char32_t> c = first_control(text, line_feeds_allowed)) {
      findings.add(entry, Severity::warning,
                   concat({label, "の \"", field, "\" に制御文字 ", code_point(*c), " があります。"}));
      return true;
    }
    return false;
  };
  check_controls("text", question.text);
  for (const std::string_view option : question.options) {
    if (check_controls("options", option)) break;
  }
  check_controls("answer", question.answer);
  // Only the explanation passes true, so a line feed there is accepted while any other control
  // character is still reported.
  check_controls("explanation", question.explanation, true);

  // A tag that is present but has no index holds a value outside the known list; a missing tag
  // gives no warning here.
  if (const Tag category = category_of(question); category.present && !category.index) {
    findings.add(entry, Severity::warning, label + "の \"category\" が決められた分野のどれでもありません。");
  }
  if (const Tag level = level_of(question); level.present && !level.index) {
    findings.add(entry, Severity::warning, label + "の \"level\" が 400、600、730、860 のどれでもありません。");
  }
}

// Why a file could not be read, for the learner's author.
std::string unread_description(FileStatus file) {
  // ok, unreadable and unwritable share the general message after the switch.
  switch (file) {
    case FileStatus::missing:
      return "ファイルが見つかりません。";
    case FileStatus::too_large:
      return "ファイルが大きすぎて読み込めません（4 GiB 未満にしてください）。";
    case FileStatus::ok:
    case FileStatus::unreadable:
    case FileStatus::unwritable:
      break;
  }
  return "ファイルを読み込めません（ファイルではないか、読み取りの権限がありません）。";
}

}  // namespace

void check_bank(const BankReading& reading, const std::function<void(const Finding&)>& report) {
  using Status = BankReading::Status;
  switch (reading.status) {
    case Status::unread:
      return report({Severity::error, std::nullopt, unread_description(reading.file)});
    case Status::not_json:
      return report({Severity::error, reading.error_position,
                     "JSON として正しくありません。UTF-8（BOM なし）の JSON 配列で書いてください。"});
    case Status::loaded:
    case Status::not_questions:
      break;
  }

  Findings findings(reading, report);
  // The top-level value starts at the first non-whitespace byte, and findings about the whole bank
  // point there.
  const TextPosition top = findings.at(json::skip_white_space(reading.text, 0));
  // Only a loaded reading is reported as empty. A not_questions reading with no questions still
  // goes on to report its entries' problems.
  if (reading.status == Status::loaded && reading.bank.questions.empty()) {
    return report({Severity::error, top, "問題が 1 問もありません（プログラムは何も表示せずに終了します）。"});
  }
  // A problem with no entry is about the top-level value, and it is reported alone.
  if (!reading.problems.empty() && !reading.problems.front().entry) {
    return report({Severity::error, top, reading.problems.front().description});
  }

  // The entries in file order: those that the problems name are no questions, and the
  // others are the bank's questions one after another.
  std::unordered_map<const Question*, std::size_t, SameQuestion, SameQuestion> first_of;
  std::unordered_map<std::string_view, std::size_t> first_with_text;
  std::map<std::vector<std::string_view>, std::size_t> window_choices;
  auto problem = reading.problems.begin();
  // Shares the `problem` iterator with the loop below: it reports, in file order, every problem
  // whose entry is below `end` and leaves the iterator at the first one not yet reported.
  const auto report_problems_before = [&](std::size_t end) {
    for (; problem != reading.problems.end() && *problem->entry < end; ++problem) {
      findings.add(*problem->entry, Severity::error, problem->description);
    }
  };
  std::size_t entry = 0;
  // Registration numbers count every entry, questions or not. If problems name entries 0 and 2 and
  // the bank holds questions Qa and Qb, then entry 0 is reported, Qa is checked as #1, entry 2 is
  // reported and Qb is checked as #3. Passing entry + 1 reports every problem of one entry, since
  // a single entry can have several, one per bad field.
  for (const Question& question : reading.bank.questions) {
    // Each entry that a problem names comes before this question.
    while (problem != reading.problems.end() && problem->entry == entry) {
      report_problems_before(entry + 1);
      ++entry;
    }
    check_fields(question, entry, findings);
    const std::string label = entry_label(entry);
    // The key is a pointer into the bank, but SameQuestion compares the questions themselves.
    // try_emplace keeps the first number, so every later copy names the first. Repeated text is
    // only warned about when the question is not already an exact duplicate.
    const auto [first, inserted] = first_of.try_emplace(&question, entry);
    const auto [same_text, new_text] = first_with_text.try_emplace(question.text, entry);
    if (!inserted) {
      findings.add(entry, Severity::error, label + "は" + entry_label(first->second) + "と同じです。");
    } else if (!new_text) {
      findings.add(entry, Severity::warning,
                   label + "の \"text\" が" + entry_label(same_text->second) + "と同じです。");
    }
    // Groups are fixed by registration number: each starts at a multiple of QUIZ_SIZE, and entries
    // that are not questions still take their place in a group.
    if (entry % QUIZ_SIZE == 0) window_choices.clear();
    // Sorting and removing repeats makes order and duplicates irrelevant, so {"b","a","a"} and
    // {"a","b"} count as the same set.
    std::vector<std::string_view> choices(question.options.begin(), question.options.end());
    std::ranges::sort(choices);
    // NOLINTNEXTLINE(modernize-use-ranges): clang 14 cannot compile libstdc++ 12's std::ranges::unique.
    choices.erase(std::unique(choices.begin(), choices.end()), choices.end());
    const auto [earlier, fresh] = window_choices.try_emplace(std::move(choices), entry);
    if (!fresh) {
      // Rounds down to the group's first number. With QUIZ_SIZE 5, entry 12 gives 10 and the range
      // #10〜#14.
      const std::size_t window_start = entry / QUIZ_SIZE * QUIZ_SIZE;
      findings.add(
          entry, Severity::warning,
          concat({label, "の選択肢の組が、同じ 5 問の組（", entry_range(window_start, window_start + QUIZ_SIZE - 1),
                  "）の", entry_label(earlier->second), "と同じです。"}));
    }
    ++entry;
  }
  // Reports the problems of the entries after the last question.
  report_problems_before(std::numeric_limits<std::size_t>::max());
  // Placed last because unexamined entries come after every examined one in the file.
  if (reading.unexamined_offset) {
    report({Severity::error, findings.at(*reading.unexamined_offset),
            "問題が多すぎるため、ここから先の問題は JSON として正しいかだけを確かめました。"});
  }
}

std::string format_finding(std::string_view file_name, const Finding& finding) {
  std::string line(file_name);
  // Without a position the line reads "FILE: error: MESSAGE", with no line or column.
  if (finding.position) {
    line += concat({":", std::to_string(finding.position->line), ":", std::to_string(finding.position->column)});
  }
  return concat({line, finding.severity == Severity::error ? ": error: " : ": warning: ", finding.message});
}

}  // namespace quillomere
