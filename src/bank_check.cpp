#include "bank_check.hpp"

#include <algorithm>
#include <functional>
#include <set>
#include <unordered_map>

#include "text.hpp"

namespace quillomere {
namespace {

std::string label(std::size_t entry) { return concat({"登録番号 #", std::to_string(entry), " の問題"}); }

std::string quoted(std::string_view text) { return concat({"「", text, "」"}); }

struct QuestionHash {
  std::size_t operator()(const Question& question) const {
    const std::hash<std::string_view> hash;
    std::size_t value = hash(question.text) ^ (hash(question.answer) << 1) ^ (hash(question.explanation) << 2);
    for (const std::string_view option : question.options) value = value * 31 + hash(option);
    return value ^ hash(question.other_members);
  }
};

void check_question(const Question& question, std::size_t entry, std::vector<std::string>& problems) {
  if (trim_line(question.text).empty()) problems.push_back(label(entry) + "の \"text\" が空です。");
  if (trim_line(question.explanation).empty()) problems.push_back(label(entry) + "の \"explanation\" が空です。");
  const auto matches = std::ranges::count(question.options, question.answer);
  if (matches == 0) {
    problems.push_back(label(entry) + "の \"answer\" " + quoted(question.answer) + " がどの選択肢とも一致しません。");
  } else if (matches > 1) {
    problems.push_back(label(entry) + "の \"answer\" " + quoted(question.answer) + " が複数の選択肢と一致します。");
  }
  std::set<std::string_view> seen;
  std::set<std::string_view> reported;
  for (const std::string_view option : question.options) {
    if (!seen.insert(option).second && option != question.answer && reported.insert(option).second) {
      problems.push_back(label(entry) + "の選択肢 " + quoted(option) + " が重複しています。");
    }
  }
}

}  // namespace

std::vector<std::string> bank_problems(const BankReading& reading, const std::string& file_name) {
  using Status = BankReading::Status;
  switch (reading.status) {
    case Status::missing:
      return {file_name + " が見つかりません。"};
    case Status::unreadable:
      return {file_name + " を読み込めません（ファイルではないか、読み取りの権限がありません）。"};
    case Status::too_large:
      return {file_name + " は大きすぎて読み込めません（4 GiB 未満にしてください）。"};
    case Status::not_json: {
      std::string problem = file_name + " は JSON として正しくありません";
      if (reading.error_position) {
        problem += concat({"（", std::to_string(reading.error_position->line), " 行 ",
                           std::to_string(reading.error_position->column), " 文字目）"});
      }
      return {problem + "。UTF-8（BOM なし）の JSON 配列で書いてください。"};
    }
    case Status::loaded:
    case Status::not_questions:
      break;
  }

  // Shape problems name their entries; the questions are the entries not named.
  std::set<std::size_t> malformed;
  std::vector<std::pair<std::size_t, std::string>> numbered;
  for (const BankProblem& problem : reading.problems) {
    if (!problem.entry) return {problem.description};
    malformed.insert(*problem.entry);
    numbered.emplace_back(*problem.entry, problem.description);
  }
  std::unordered_map<Question, std::size_t, QuestionHash> first_of;
  std::size_t entry = 0;
  for (const Question& question : reading.bank.questions) {
    while (malformed.contains(entry)) ++entry;
    std::vector<std::string> found;
    check_question(question, entry, found);
    const auto [first, inserted] = first_of.try_emplace(question, entry);
    if (!inserted) found.push_back(label(entry) + "は" + label(first->second) + "と同じです。");
    for (std::string& problem : found) numbered.emplace_back(entry, std::move(problem));
    ++entry;
  }
  std::ranges::stable_sort(numbered, {}, &std::pair<std::size_t, std::string>::first);
  std::vector<std::string> problems;
  for (auto& [number, problem] : numbered) problems.push_back(std::move(problem));
  return problems;
}

}  // namespace quillomere
