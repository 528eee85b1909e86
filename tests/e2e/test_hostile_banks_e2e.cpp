// Banks made to hurt: both programs read them within a few times their size, and end
// with their own message when the memory runs out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process.hpp"
#include "temp_dir.hpp"

namespace quillomere {
namespace {

using testing::run_measured;
using testing::TempDir;
using testing::Usage;

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer keeps freed blocks and red zones of its own around every block.
constexpr double MOST_TIMES_THE_FILE = 40;
constexpr bool ADDRESS_SPACE_CAN_BE_LIMITED = false;  // its shadow memory takes terabytes of it
#else
constexpr double MOST_TIMES_THE_FILE = 5;
constexpr bool ADDRESS_SPACE_CAN_BE_LIMITED = true;
#endif

const std::string QUESTION_MEMBERS = R"("text": "a -------", "options": ["a"], "answer": "a", "explanation": "e")";

// Millions of the smallest questions there are.
std::string minimal_entries(std::size_t count) {
  std::string bank = "[";
  for (std::size_t i = 0; i < count; ++i) bank += R"({"text":"","options":[],"answer":"","explanation":""},)";
  bank.back() = ']';
  return bank;
}

// One question with a million further members.
std::string many_members(std::size_t count) {
  std::string bank = "[{" + QUESTION_MEMBERS;
  for (std::size_t i = 0; i < count; ++i) bank += ",\"m" + std::to_string(i) + "\":0";
  return bank + "}]";
}

// A long string a thousand objects deep.
std::string deep_string(std::size_t depth, std::size_t length) {
  std::string bank = "[{" + QUESTION_MEMBERS + ", \"z\": ";
  for (std::size_t i = 0; i < depth; ++i) bank += R"({"b": )";
  bank += '"' + std::string(length, 'x') + '"';
  return bank + std::string(depth, '}') + "}]";
}

struct Shape {
  std::string name;
  std::string bank;
};

class HostileBank : public ::testing::TestWithParam<Shape> {};

// The growth of peak memory over a tiny bank's, per byte of the bank.
double times_the_file(const TempDir& folder, const std::vector<std::string>& arguments, std::size_t bank_bytes) {
  const Usage usage = run_measured(arguments, folder.path(), folder.path() / "out");
  EXPECT_EQ(usage.signal, 0);
  return static_cast<double>(usage.peak_kib) * 1024 / static_cast<double>(bank_bytes);
}

TEST_P(HostileBank, CostsBothProgramsAFewTimesItsSize) {
  TempDir folder;
  folder.write("new_questions.json", "[]");
  const std::vector<std::string> quiz = {QUILLOMERE_BINARY};
  const std::vector<std::string> checker = {QUILLOMERE_CHECK_BANK, "new_questions.json"};
  const double quiz_floor = times_the_file(folder, quiz, GetParam().bank.size());
  const double checker_floor = times_the_file(folder, checker, GetParam().bank.size());
  folder.write("new_questions.json", GetParam().bank);
  EXPECT_LE(times_the_file(folder, quiz, GetParam().bank.size()) - quiz_floor, MOST_TIMES_THE_FILE);
  EXPECT_LE(times_the_file(folder, checker, GetParam().bank.size()) - checker_floor, MOST_TIMES_THE_FILE);
}

INSTANTIATE_TEST_SUITE_P(Shapes, HostileBank,
                         ::testing::Values(Shape{"minimal_entries", minimal_entries(400'000)},
                                           Shape{"deep_string", deep_string(1000, 10'000'000)}),
                         [](const ::testing::TestParamInfo<Shape>& param) { return param.param.name; });

// Each member is kept in a few bytes beside the parser's own index of the text, which
// takes four bytes for each of a member's four tokens.
TEST(HostileBanks, AMillionFurtherMembersCostAboutFiveTimesTheirSize) {
  TempDir folder;
  folder.write("new_questions.json", "[]");
  const std::string bank = many_members(1'000'000);
  const std::vector<std::string> checker = {QUILLOMERE_CHECK_BANK, "new_questions.json"};
  const double floor = times_the_file(folder, checker, bank.size());
  folder.write("new_questions.json", bank);
  EXPECT_LE(times_the_file(folder, {QUILLOMERE_BINARY}, bank.size()) - floor, MOST_TIMES_THE_FILE + 1);
  EXPECT_LE(times_the_file(folder, checker, bank.size()) - floor, MOST_TIMES_THE_FILE + 1);
}

// A bank too large for the memory there is ends the quiz as an unreadable bank does,
// and the check with status 2 and a message.
TEST(HostileBanks, ABankTooLargeForTheMemoryEndsEachProgramWithItsMessage) {
  if (!ADDRESS_SPACE_CAN_BE_LIMITED) GTEST_SKIP() << "the sanitizers need more address space than any limit allows";
  TempDir folder;
  folder.write("new_questions.json", minimal_entries(1'000'000));
  constexpr std::size_t address_space = std::size_t{100} << 20;
  const Usage quiz = run_measured({QUILLOMERE_BINARY}, folder.path(), folder.path() / "quiz", address_space);
  EXPECT_EQ(quiz.exit_status, 0);
  EXPECT_TRUE(folder.read("quiz").ends_with("❌ new_questions.json の読み込みに失敗しました。\n"))
      << folder.read("quiz");
  const Usage check = run_measured({QUILLOMERE_CHECK_BANK, "new_questions.json"}, folder.path(),
                                   folder.path() / "check", address_space, folder.path() / "errors");
  EXPECT_EQ(check.exit_status, 2);
  EXPECT_EQ(folder.read("errors"), "quillomere-check-bank: メモリが足りないため検査を続けられません。\n");
}

}  // namespace
}  // namespace quillomere
