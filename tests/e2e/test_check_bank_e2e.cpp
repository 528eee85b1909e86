// The checker as authors and CI run it: every fixture with the exact lines and exit
// status it must give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "process.hpp"
#include "temp_dir.hpp"

namespace quillomere {
namespace {

using testing::Finished;
using testing::run_measured;
using testing::Usage;

// Case arguments are bare file names, and this folder is passed to run_measured as the folder they
// are read from. The expected reports quote the names exactly as given.
const std::filesystem::path FIXTURES = QUILLOMERE_SOURCE_DIR "/tests/fixtures/check_bank";

// One checker run with the exact standard output, standard error and exit status it must produce.
struct CheckerCase {
  std::string name;
  std::string arguments;
  // This is used to point standard output at /dev/full so that the write failure path runs. The
  // captured output is then not compared.
  std::string output_file;  // standard output goes here instead, when set
  std::string output;
  std::string errors;
  // Per the help text: 0 for nothing to count, 1 for counted findings, 2 for misuse or an output
  // that cannot be written.
  int exit_status;
};

// Shared by the plain and the --strict run of warnings.json. The lines are the same and only the
// exit status differs, 0 against 1, because strict mode counts warnings. Each line gives the line
// and column of the entry's opening brace.
const std::string WARNINGS_REPORT =
    R"(warnings.json:2:3: warning: 登録番号 #0 の問題の "text" に空所 ------- がちょうど 1 つではありません（0 個）。
warnings.json:2:3: warning: 登録番号 #0 の問題の "text" に制御文字 U+000A があります。
warnings.json:3:3: warning: 登録番号 #1 の問題の "text" に空所 ------- がちょうど 1 つではありません（2 個）。
warnings.json:3:3: warning: 登録番号 #1 の問題の選択肢が 4 つではありません（3 個）。
warnings.json:4:3: warning: 登録番号 #2 の問題の "text" に空所 ------- がちょうど 1 つではありません（0 個）。
warnings.json:4:3: warning: 登録番号 #2 の問題の選択肢 2 が空です。
warnings.json:4:3: warning: 登録番号 #2 の問題の選択肢 3 が空です。
warnings.json:5:3: warning: 登録番号 #3 の問題の "text" に制御文字 U+001B があります。
warnings.json:5:3: warning: 登録番号 #3 の問題の "options" に制御文字 U+0085 があります。
warnings.json:5:3: warning: 登録番号 #3 の問題の "answer" に制御文字 U+0085 があります。
warnings.json:5:3: warning: 登録番号 #3 の問題の "explanation" に制御文字 U+007F があります。
warnings.json:6:3: warning: 登録番号 #4 の問題の "category" が決められた分野のどれでもありません。
warnings.json:6:3: warning: 登録番号 #4 の問題の "level" が 400、600、730、860 のどれでもありません。
warnings.json:6:3: warning: 登録番号 #4 の問題の選択肢の組が、同じ 5 問の組（#0〜#4）の登録番号 #0 の問題と同じです。
warnings.json:7:3: warning: 登録番号 #5 の問題の "level" が 400、600、730、860 のどれでもありません。
warnings.json:7:3: warning: 登録番号 #5 の問題の "text" が登録番号 #4 の問題と同じです。
warnings.json:8:3: warning: 登録番号 #6 の問題の選択肢の組が、同じ 5 問の組（#5〜#9）の登録番号 #5 の問題と同じです。
warnings.json: エラー 0 件、警告 17 件（7 問）。
)";

// Each CheckerCase becomes one test of this suite.
class Checker : public ::testing::TestWithParam<CheckerCase> {};

TEST_P(Checker, PrintsTheExactFindingsAndExitStatus) {
  const CheckerCase& c = GetParam();
  const testing::TempDir captured;
  // A case with output_file sends standard output to that path instead of the captured folder.
  const std::filesystem::path out =
      c.output_file.empty() ? captured.path() / "out" : std::filesystem::path(c.output_file);
  std::vector<std::string> arguments{QUILLOMERE_CHECK_BANK};
  std::istringstream words(c.arguments);
  // Arguments are split on white space, so no case can pass an argument that contains a space.
  for (std::string word; words >> word;) arguments.push_back(word);
  // The report streams are captured into files in a fresh temporary folder and read back
  // afterwards.
  const Usage run = run_measured(arguments, FIXTURES, out, 0, captured.path() / "err");
  // A run killed by a signal fails here, and the case's arguments are printed to name the failing
  // case.
  EXPECT_EQ(run.signal, 0) << c.arguments;
  EXPECT_EQ(run.exit_status, c.exit_status);
  // Output sent to output_file is not captured, so only standard error is compared then.
  if (c.output_file.empty()) {
    EXPECT_EQ(captured.read("out"), c.output);
  }
  // Standard error is always compared, so a run that should print nothing there fails on any stray
  // message.
  EXPECT_EQ(captured.read("err"), c.errors);
}

// The third argument gives each test the name of its case, so every name must be unique and usable
// as a test name.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, Checker,
    ::testing::Values(
        CheckerCase{"clean", "clean.json", "",
                    R"(clean.json: エラー 0 件、警告 0 件（1 問）。
)",
                    "", 0},
        CheckerCase{
            "trailing_text", "trailing_text.json", "",
            R"(trailing_text.json:1:5: error: JSON として正しくありません。UTF-8（BOM なし）の JSON 配列で書いてください。
trailing_text.json: エラー 1 件、警告 0 件。
)",
            "", 1},
        CheckerCase{
            "unclosed", "unclosed.json", "",
            R"(unclosed.json:1:3: error: JSON として正しくありません。UTF-8（BOM なし）の JSON 配列で書いてください。
unclosed.json: エラー 1 件、警告 0 件。
)",
            "", 1},
        CheckerCase{"not_an_array", "not_an_array.json", "",
                    R"(not_an_array.json:1:1: error: 問題ファイルの中身が配列ではありません。
not_an_array.json: エラー 1 件、警告 0 件。
)",
                    "", 1},
        CheckerCase{"empty_bank", "empty.json", "",
                    R"(empty.json:1:3: error: 問題が 1 問もありません（プログラムは何も表示せずに終了します）。
empty.json: エラー 1 件、警告 0 件（0 問）。
)",
                    "", 1},
        CheckerCase{"shape", "shape.json", "",
                    R"(shape.json:3:3: error: 登録番号 #1 の問題がオブジェクトではありません。
shape.json:4:3: error: 登録番号 #2 の問題の "answer" が文字列ではありません。
shape.json:5:3: error: 登録番号 #3 の問題に "text" がありません。
shape.json:5:3: error: 登録番号 #3 の問題の "options" が文字列の配列ではありません。
shape.json:5:3: error: 登録番号 #3 の問題に "explanation" がありません。
shape.json: エラー 5 件、警告 0 件。
)",
                    "", 1},
        CheckerCase{"answers", "answers.json", "",
                    R"(answers.json:2:3: error: 登録番号 #0 の問題の "answer" 「for」 がどの選択肢とも一致しません。
answers.json:3:3: error: 登録番号 #1 の問題の "answer" 「at」 が複数の選択肢と一致します。
answers.json:4:3: error: 登録番号 #2 の問題の "explanation" が空です。
answers.json:4:3: error: 登録番号 #2 の問題の選択肢 「in」 が重複しています。
answers.json:5:3: error: 登録番号 #3 の問題の "text" が空です。
answers.json:5:3: warning: 登録番号 #3 の問題の "text" に空所 ------- がちょうど 1 つではありません（0 個）。
answers.json:6:3: error: 登録番号 #4 の問題の "answer" 「x\u000Aother.json:99:1: error: \u001B[31mforged」 がどの選択肢とも一致しません。
answers.json:6:3: warning: 登録番号 #4 の問題の "answer" に制御文字 U+000A があります。
answers.json:7:3: error: 登録番号 #5 の問題の "answer" 「for」 がどの選択肢とも一致しません。
answers.json:7:3: error: 登録番号 #5 の問題は登録番号 #0 の問題と同じです。
answers.json: エラー 8 件、警告 2 件（6 問）。
)",
                    "", 1},
        CheckerCase{"warnings", "warnings.json", "", WARNINGS_REPORT, "", 0},
        CheckerCase{"warnings_strict", "--strict warnings.json", "", WARNINGS_REPORT, "", 1},
        CheckerCase{"strict_clean", "--strict clean.json", "",
                    R"(clean.json: エラー 0 件、警告 0 件（1 問）。
)",
                    "", 0},
        CheckerCase{"missing_file", "missing.json", "",
                    R"(missing.json: error: ファイルが見つかりません。
missing.json: エラー 1 件、警告 0 件。
)",
                    "", 1},
        CheckerCase{"several_files", "clean.json -- missing.json", "",
                    R"(clean.json: エラー 0 件、警告 0 件（1 問）。
missing.json: error: ファイルが見つかりません。
missing.json: エラー 1 件、警告 0 件。
)",
                    "", 1},
        CheckerCase{"summary", "--summary summary.json", "",
                    R"(summary.json: エラー 0 件、警告 0 件（10 問）。
分野別（全 10 問）:
  語彙 3 問（30.0%）
  品詞 2 問（20.0%）
  動詞の形 0 問（0.0%）
  前置詞・接続詞 0 問（0.0%）
  代名詞 1 問（10.0%）
  関係詞 1 問（10.0%）
  準動詞 1 問（10.0%）
  比較・数量 1 問（10.0%）
  分野なし 1 問（10.0%）
レベル別:
  400 3 問（30.0%）
  600 2 問（20.0%）
  730 3 問（30.0%）
  860 1 問（10.0%）
  レベルなし 1 問（10.0%）
100 問ごとの平均レベル:
  #0〜#9 605.6
分野が 3 つ未満の 5 問の組:
  #0〜#4 2 分野
)",
                    "", 0},
        CheckerCase{"help", "--help", "",
                    R"(使い方: quillomere-check-bank [--strict] [--summary] 問題ファイル...
Quillomere の問題ファイルを検査し、見つかったことを一つずつ
「ファイル:行:列: error: 説明」または「ファイル:行:列: warning: 説明」の形で示します。
error はプログラムが問題として使えないもの、warning は読み込めても学習者に
見せるべきでない内容です。

  --strict    警告も終了ステータスに数える
  --summary   分野別・レベル別の問題数と割合、100 問ごとの平均レベル、
              分野が 3 つ未満の 5 問の組を示す
  --help      この説明を示して終了する
  --version   版を示して終了する

終了ステータス: 0 数えるべき指摘なし、1 数えるべき指摘あり、
2 使い方の誤り、標準出力に書き込めない、またはメモリが足りない。
詳しくは quillomere-check-bank(1) を参照してください。
)",
                    "", 0},
        CheckerCase{"version", "--version", "", "quillomere-check-bank (Quillomere) " QUILLOMERE_VERSION "\n", "", 0},
        CheckerCase{"unknown_option", "--bogus clean.json", "", "",
                    R"(quillomere-check-bank: 知らないオプションです: --bogus
使い方: quillomere-check-bank [--strict] [--summary] 問題ファイル...
)",
                    2},
        CheckerCase{"no_file", "--strict", "", "",
                    R"(quillomere-check-bank: 問題ファイルを指定してください。
使い方: quillomere-check-bank [--strict] [--summary] 問題ファイル...
)",
                    2},
        CheckerCase{"write_error", "clean.json", "/dev/full", "",
                    R"(quillomere-check-bank: 標準出力に書き込めません。
)",
                    2}),
    [](const ::testing::TestParamInfo<CheckerCase>& param) { return param.param.name; });

// A reader that went away is a report that was lost: status 2 and a message, not a
// silent death by SIGPIPE.
TEST(Checker, EndsWithStatusTwoWhenTheReaderHasGone) {
  // The session starts the checker with the reader of its standard output already gone, so its
  // first write finds no reader.
  testing::Session checker(FIXTURES, {.output_reader_gone = true}, {QUILLOMERE_CHECK_BANK, "clean.json"});
  const Finished finished = checker.finish();
  // A death by signal is checked first, since an exit status means nothing for a killed process.
  ASSERT_EQ(finished.signal, 0);
  EXPECT_EQ(finished.exit_status, 2);
  // The message goes to standard error, which still works when standard output cannot be written.
  EXPECT_EQ(finished.errors, "quillomere-check-bank: 標準出力に書き込めません。\n");
}

// Nesting deeper than a bank may have is found where it goes too deep.
TEST(Checker, PointsAtNestingDeeperThanABankMayHave) {
  const testing::TempDir folder;
  // This is 30000 nested empty arrays, all valid JSON except for their depth.
  folder.write("deep.json", std::string(30000, '[') + std::string(30000, ']'));
  EXPECT_EQ(run_measured({QUILLOMERE_CHECK_BANK, "deep.json"}, folder.path(), folder.path() / "out").exit_status, 1);
  // Column 1025 is the 1025th opening bracket, so 1024 levels pass and the report points at the
  // first level too deep.
  EXPECT_EQ(folder.read("out"),
            "deep.json:1:1025: error: JSON として正しくありません。UTF-8（BOM なし）の JSON 配列で書いてください。\n"
            "deep.json: エラー 1 件、警告 0 件。\n");
}

// A file of thousands of bad entries costs no more than a good bank: the checker lists
// the first thousand problems and only checks the rest as JSON.
TEST(Checker, StopsListingAfterAThousandProblems) {
  const testing::TempDir folder;
  std::string zeros = "[0";
  // The file is [0,0,...] with 1500 zeros, none of them an object. Zero number i stands at column
  // 2 + 2i.
  for (int i = 1; i < 1500; ++i) zeros += ",0";
  folder.write("zeros.json", zeros + "]");
  EXPECT_EQ(run_measured({QUILLOMERE_CHECK_BANK, "zeros.json"}, folder.path(), folder.path() / "out").exit_status, 1);
  std::istringstream report(folder.read("out"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(report, line);) lines.push_back(line);
  // This is 1000 entry errors (#0 to #999), one line saying listing stopped, and the summary line.
  ASSERT_EQ(lines.size(), 1002u);
  // Entry #999 stands at column 2 + 2×999 = 2000.
  EXPECT_EQ(lines[999], "zeros.json:1:2000: error: 登録番号 #999 の問題がオブジェクトではありません。");
  EXPECT_EQ(lines[1000],
            "zeros.json:1:2002: error: 問題が多すぎるため、ここから先の問題は JSON として正しいかだけを確かめました。");
  // Entries past the first thousand add no errors of their own, so the total is 1000 + 1.
  EXPECT_EQ(lines[1001], "zeros.json: エラー 1001 件、警告 0 件。");
}

// The shipped bank is the course a learner follows for months: the strict checker must
// pass it, and its summary must show the mix of the real test, enough hard questions,
// a level that never falls from one block of 100 to the next, and no narrow window.
TEST(ShippedBank, PassesTheStrictCheckerWithTheMixOfTheRealTest) {
  const testing::TempDir captured;
  const Usage run = run_measured({QUILLOMERE_CHECK_BANK, "--strict", "--summary", testing::SHIPPED_BANK.string()},
                                 captured.path(), captured.path() / "out");
  ASSERT_EQ(run.exit_status, 0) << captured.read("out");
  std::istringstream report(captured.read("out"));
  std::map<std::string, double> share;
  std::vector<double> block_means;
  std::string line;
  std::getline(report, line);
  // The first line is the file's count line; the shipped bank must have exactly 1000 questions
  // with no findings.
  EXPECT_TRUE(line.ends_with(": エラー 0 件、警告 0 件（1000 問）。")) << line;
  while (std::getline(report, line)) {
    std::istringstream words(line);
    std::string name, count, rest;
    // Block lines read like "  #0〜#99 605.6". The second word is the mean level of that block of
    // 100.
    if (line.starts_with("  #")) {
      words >> name >> rest;
      block_means.push_back(std::stod(rest));
    } else if (line.starts_with("  ") && words >> name >> count >> rest) {
      share[name] = std::stod(rest.substr(rest.find("（") + 3));
    } else if (line.starts_with("分野が 3 つ未満")) {
      // Any five-question window with fewer than three categories would replace "なし" with a list.
      EXPECT_EQ(line, "分野が 3 つ未満の 5 問の組: なし");
    }
  }
  // These are the target percentages for each category. Each share may miss its target by at most
  // 3 points.
  const std::map<std::string, double> mix = {{"語彙", 33},  {"品詞", 25},  {"前置詞・接続詞", 15}, {"動詞の形", 12},
                                             {"代名詞", 6}, {"関係詞", 4}, {"準動詞", 3},          {"比較・数量", 2}};
  for (const auto& [category, percent] : mix) EXPECT_NEAR(share[category], percent, 3.0) << category;
  // The two harder levels must make up at least 40% between them, and the hardest alone at least
  // 10%.
  EXPECT_GE(share["730"] + share["860"], 40.0);
  EXPECT_GE(share["860"], 10.0);
  // This counts whether such a line exists at all, not its share. The summary must therefore print
  // none of these lines, even with 0 questions.
  EXPECT_EQ(share.count("分野なし") + share.count("レベルなし") + share.count("その他の分野"), 0u);
  // A bank of 1000 questions has ten blocks of 100. A count other than ten would make the order
  // check below meaningless.
  ASSERT_EQ(block_means.size(), 10u);
  // is_sorted allows equal neighbours, so the mean level may stay level from block to block but
  // never fall.
  EXPECT_TRUE(std::ranges::is_sorted(block_means)) << "the mean level of a block of 100 falls";
}

}  // namespace
}  // namespace quillomere
