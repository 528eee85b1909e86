/*
 * Tests the bank checker. bank_problems runs on texts read by read_bank_text and must return
 * exactly the expected messages, in file order, each naming its zero-based entry. The command-line
 * checker is then run through the shell and judged only by its exit status. Each parameter case
 * has a name that becomes the test's suffix.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bank_check.hpp"
#include "temp_dir.hpp"
#include "text.hpp"

namespace quillomere {
namespace {

// `options` must already be a JSON array, and `extra` follows the explanation's closing quote, so
// it has to start with a comma.
std::string entry(std::string_view text, std::string_view options, std::string_view answer,
                  std::string_view explanation = "解説", std::string_view extra = "") {
  return concat({R"({"text": ")", text, R"(", "options": )", options, R"(, "answer": ")", answer,
                 R"(", "explanation": ")", explanation, "\"", extra, "}"});
}

// A valid entry whose answer matches exactly one of four distinct options, so it yields no
// problem.
const std::string GOOD = entry("The report is due ------- Friday.", R"(["by", "until", "since", "at"])", "by");

struct CheckCase {
  std::string name;
  std::string bank;
  std::vector<std::string> problems;
};

class BankProblems : public ::testing::TestWithParam<CheckCase> {};

TEST_P(BankProblems, NamesEveryProblemWithItsEntry) {
  // The file name passed here is the one the not-JSON message quotes.
  EXPECT_EQ(bank_problems(read_bank_text(GetParam().bank), "bank.json"), GetParam().problems);
}

// In equal_records, entries 1 and 3 are each reported against the first copy (0), and the distinct
// entry 2 is not reported. The further-member case shows that members beyond the four known ones
// take part in equality. In the last case entry 2 gets both its own answer problem and a duplicate
// report.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, BankProblems,
    ::testing::Values(
        CheckCase{"clean", "[" + GOOD + "]", {}},
        CheckCase{"not_json",
                  "[\n" + GOOD + ",\n]",
                  {"bank.json は JSON として正しくありません（3 行 1 文字目）。UTF-8（BOM なし）の JSON "
                   "配列で書いてください。"}},
        CheckCase{"not_an_array", R"({"questions": []})", {"問題ファイルの中身が配列ではありません。"}},
        CheckCase{"shape",
                  "[" + GOOD + R"(, "text", {"text": "t", "options": ["a"], "answer": 1, "explanation": "e"}])",
                  {"登録番号 #1 の問題がオブジェクトではありません。",
                   "登録番号 #2 の問題の \"answer\" が文字列ではありません。"}},
        CheckCase{"answer_in_no_option",
                  "[" + entry("T", R"(["a", "b"])", "c") + "]",
                  {"登録番号 #0 の問題の \"answer\" 「c」 がどの選択肢とも一致しません。"}},
        CheckCase{"answer_in_two_options",
                  "[" + entry("T", R"(["a", "a", "b"])", "a") + "]",
                  {"登録番号 #0 の問題の \"answer\" 「a」 が複数の選択肢と一致します。"}},
        CheckCase{"repeated_options",
                  "[" + entry("T", R"(["a", "b", "b", "b"])", "a") + "]",
                  {"登録番号 #0 の問題の選択肢 「b」 が重複しています。"}},
        CheckCase{"empty_text_and_explanation",
                  "[" + entry(" ", R"(["a"])", "a", "") + "]",
                  {"登録番号 #0 の問題の \"text\" が空です。", "登録番号 #0 の問題の \"explanation\" が空です。"}},
        CheckCase{"equal_records",
                  "[" + GOOD + "," + GOOD + "," + entry("x", R"(["y"])", "y") + ", " + GOOD + "]",
                  {"登録番号 #1 の問題は登録番号 #0 の問題と同じです。",
                   "登録番号 #3 の問題は登録番号 #0 の問題と同じです。"}},
        CheckCase{"records_that_differ_in_a_further_member",
                  "[" + entry("T", R"(["a"])", "a", "e", R"(, "id": 1)") + "," +
                      entry("T", R"(["a"])", "a", "e", R"(, "id": 2)") + "]",
                  {}},
        CheckCase{"problems_in_file_order",
                  "[" + entry("T", R"(["a"])", "b") + ", 5, " + entry("T", R"(["a"])", "b") + "]",
                  {"登録番号 #0 の問題の \"answer\" 「b」 がどの選択肢とも一致しません。",
                   "登録番号 #1 の問題がオブジェクトではありません。",
                   "登録番号 #2 の問題の \"answer\" 「b」 がどの選択肢とも一致しません。",
                   "登録番号 #2 の問題は登録番号 #0 の問題と同じです。"}}),
    [](const ::testing::TestParamInfo<CheckCase>& param) { return param.param.name; });

TEST(CheckBankProgram, ExitsZeroOnlyForBanksReadyToShip) {
  testing::TempDir folder;
  folder.write("good.json", "[" + GOOD + "]");
  folder.write("bad.json", "[" + GOOD + "," + GOOD + "]");
  // std::system returns the shell's wait status, which is 0 only when the checker exited 0;
  // standard output is discarded.
  const auto run = [&](std::string_view arguments) {
    return std::system(
        ("cd '" + folder.path().string() + "' && " QUILLOMERE_CHECK_BANK " " + std::string(arguments) + " >/dev/null")
            .c_str());
  };
  EXPECT_EQ(run("good.json"), 0);
  // bad.json holds the same entry twice, so it fails.
  EXPECT_NE(run("bad.json"), 0);
  // A missing file fails the run even when it follows a good one.
  EXPECT_NE(run("good.json missing.json"), 0);
  EXPECT_NE(run(""), 0);
}

}  // namespace
}  // namespace quillomere
