/*
 * Builds the text lines of a bank summary: counts per category and level with their shares, the
 * mean level of each block of BLOCK questions, and the quiz-sized groups that span fewer than
 * three categories. mix_of makes one pass over the questions, recording each one's category and
 * level index and the tallies. The three add_ functions then read only that Mix and append to one
 * vector in a fixed order. Positions count only questions, in bank order.
 */
#include "bank_summary.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <set>

#include "bank_tags.hpp"
#include "concat.hpp"

namespace quillomere {
namespace {

constexpr std::size_t BLOCK = 100;
constexpr std::size_t FEWEST_CATEGORIES_IN_QUIZ = 3;

// A number with one decimal, as the summary shows shares and means.
std::string one_decimal(double value) {
  std::array<char, 32> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "%.1f", value);
  return buffer.data();
}

std::string percent(std::size_t part, std::size_t whole) {
  // A zero whole gives 0.0 rather than a division by zero. For example, 3 of 8 gives "37.5%".
  return one_decimal(whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole)) + "%";
}

// The category and level of every question, in bank order, and their counts.
struct Mix {
  std::vector<std::optional<std::size_t>> categories;  // into CATEGORIES
  std::vector<std::optional<std::size_t>> levels;      // into LEVELS
  std::array<std::size_t, CATEGORIES.size()> per_category{};
  std::array<std::size_t, LEVELS.size()> per_level{};
  std::size_t without_category = 0;
  std::size_t other_category = 0;
  std::size_t without_level = 0;
};

Mix mix_of(const std::vector<Question>& questions) {
  Mix mix;
  for (const Question& question : questions) {
    const Tag category = category_of(question);
    mix.categories.push_back(category.index);
    if (category.index) {
      ++mix.per_category[*category.index];
    } else {
      // A tag with an unknown value counts as another category, and a missing tag counts as having
      // none.
      ++(category.present ? mix.other_category : mix.without_category);
    }
    const Tag level = level_of(question);
    mix.levels.push_back(level.index);
    if (level.index) {
      ++mix.per_level[*level.index];
    } else {
      // Unknown and missing levels both land here, since levels have no bucket of their own for
      // other values.
      ++mix.without_level;
    }
  }
  return mix;
}

void add_counts(const Mix& mix, std::vector<std::string>& lines) {
  const std::size_t total = mix.categories.size();
  const auto count_line = [&](std::string_view name, std::size_t count) {
    lines.push_back(concat({"  ", name, " ", std::to_string(count), " 問（", percent(count, total), "）"}));
  };
  lines.push_back(concat({"分野別（全 ", std::to_string(total), " 問）:"}));
  for (std::size_t i = 0; i < CATEGORIES.size(); ++i) count_line(CATEGORIES[i], mix.per_category[i]);
  if (mix.other_category) count_line("その他の分野", mix.other_category);
  if (mix.without_category) count_line("分野なし", mix.without_category);
  lines.emplace_back("レベル別:");
  for (std::size_t i = 0; i < LEVELS.size(); ++i) count_line(LEVELS[i], mix.per_level[i]);
  if (mix.without_level) count_line("レベルなし", mix.without_level);
}

void add_block_means(const Mix& mix, std::vector<std::string>& lines) {
  lines.emplace_back("100 問ごとの平均レベル:");
  const std::size_t total = mix.levels.size();
  for (std::size_t start = 0; start < total; start += BLOCK) {
    // The last block may be short: 250 questions give #0〜#99, #100〜#199 and #200〜#249.
    const std::size_t end = std::min(start + BLOCK, total);
    double sum = 0;
    std::size_t counted = 0;
    for (std::size_t i = start; i < end; ++i) {
      const std::optional<std::size_t>& level = mix.levels[i];
      if (!level) continue;
      // The level's label is read as a number, and untagged questions are left out of the mean.
      // Levels 400 and 600 plus one untagged question give 500.0.
      sum += std::stod(std::string(LEVELS[*level]));
      ++counted;
    }
    const std::string mean = counted ? one_decimal(sum / static_cast<double>(counted)) : "レベルなし";
    lines.push_back(concat({"  ", entry_range(start, end - 1), " ", mean}));
  }
}

void add_narrow_windows(const Mix& mix, std::vector<std::string>& lines) {
  std::vector<std::string> narrow;
  // Only full groups are checked, so questions in a partial group at the end are never judged.
  for (std::size_t start = 0; start + QUIZ_SIZE <= mix.categories.size(); start += QUIZ_SIZE) {
    std::set<std::size_t> kinds;
    for (std::size_t i = start; i < start + QUIZ_SIZE; ++i) {
      // A question without a known category adds nothing, so a group of untagged questions counts
      // as 0 categories and is listed.
      if (mix.categories[i]) kinds.insert(*mix.categories[i]);
    }
    if (kinds.size() < FEWEST_CATEGORIES_IN_QUIZ) {
      narrow.push_back(
          concat({"  ", entry_range(start, start + QUIZ_SIZE - 1), " ", std::to_string(kinds.size()), " 分野"}));
    }
  }
  lines.emplace_back(narrow.empty() ? "分野が 3 つ未満の 5 問の組: なし" : "分野が 3 つ未満の 5 問の組:");
  lines.insert(lines.end(), narrow.begin(), narrow.end());
}

}  // namespace

std::vector<std::string> summarize_bank(const BankReading& reading) {
  const Mix mix = mix_of(reading.bank.questions);
  std::vector<std::string> lines;
  add_counts(mix, lines);
  add_block_means(mix, lines);
  add_narrow_windows(mix, lines);
  return lines;
}

}  // namespace quillomere
