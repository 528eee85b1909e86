/*
 * Runs run_main_loop end to end in a temporary folder, with input from a string stream, captured
 * output and a seeded RandomEngine. Banks hold single-option questions so shuffling cannot change
 * what is printed, and a helper reads back registration numbers in the order asked. The MainLoop
 * fixture does one whole run per call and reads or writes the progress file. Tests cover the
 * continue position across runs and cycles, random mode, which replies the menu and retry prompt
 * accept, end of input, a bank reread each cycle, failed saves, overlong lines and output that
 * fails part way.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data_files.hpp"
#include "main6.hpp"
#include "temp_dir.hpp"

namespace quillomere {
namespace {

constexpr std::string_view MENU_PROMPT = "番号で選択: ";
constexpr std::string_view RETRY_PROMPT = "\n🔄 もう一度挑戦しますか？ (y/n): ";
// The farewell as printed, with its line feed; many tests expect output to end with it.
const std::string FAREWELL_LINE = std::string(FAREWELL) + "\n";

// A bank of questions with one option each, so that no shuffle changes the output.
std::string bank_of(std::size_t size) {
  std::string json = "[";
  for (std::size_t i = 0; i < size; ++i) {
    // Entry i is "Question i"; the tests expect it to be asked as registration number #i.
    json += (i ? "," : "") + std::string(R"({"text": "Question )") + std::to_string(i) +
            R"(", "options": ["o"], "answer": "o", "explanation": "e"})";
  }
  return json + "]";
}

// Registration numbers in the order asked.
std::vector<int> asked(const std::string& output) {
  constexpr std::string_view mark = " [登録番号: #";
  std::vector<int> numbers;
  // Each question header holds this mark followed by the number; stoi reads the digits after it
  // and stops at the closing bracket.
  for (std::size_t at = output.find(mark); at != std::string::npos; at = output.find(mark, at + 1)) {
    numbers.push_back(std::stoi(output.substr(at + mark.size())));
  }
  return numbers;
}

std::size_t count(const std::string& text, std::string_view part) {
  std::size_t found = 0;
  // Counts matches that do not overlap, since each search resumes after the whole previous match.
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++found;
  return found;
}

class MainLoop : public ::testing::Test {
 protected:
  // One run of the program with the given input; gives back what it printed.
  std::string run(const std::string& input) {
    std::istringstream in(input);
    std::ostringstream out;
    Console console{in, out};
    // A fresh engine seeded with 11 on every run, so the same input and files print the same text.
    RandomEngine engine(11);
    EXPECT_EQ(run_main_loop(console, engine), Flow::leave);
    return out.str();
  }
  // A continue-mode quiz of `questions` answers, then "n".
  std::string run_continue(std::size_t questions) {
    // "1" picks continue mode, one "1" per question answers with its only option, and "n" declines
    // another cycle.
    std::string input = "1\n";
    for (std::size_t i = 0; i < questions; ++i) input += "1\n";
    return run(input + "n\n");
  }
  std::string saved() const { return folder.read(LAST_INDEX_FILE); }
  void save(std::size_t position) const {
    folder.write(LAST_INDEX_FILE, "{\"last_index\": " + std::to_string(position) + "}");
  }

  testing::InTempDir folder;
};

TEST_F(MainLoop, ContinueModeWalksTheBankFiveAtATimeAcrossRunsAndCyclesAndWrapsAround) {
  folder.write("new_questions.json", bank_of(12));
  EXPECT_EQ(asked(run_continue(5)), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(saved(), R"({"last_index": 5})");
  EXPECT_EQ(asked(run_continue(5)), (std::vector<int>{5, 6, 7, 8, 9}));
  EXPECT_EQ(saved(), R"({"last_index": 10})");
  // Only #10 and #11 remain of twelve, so two answers end the quiz and the position becomes 12.
  EXPECT_EQ(asked(run_continue(2)), (std::vector<int>{10, 11}));
  EXPECT_EQ(saved(), R"({"last_index": 12})");
  // A saved 12 equals the bank size, so the next run wraps to #0.
  EXPECT_EQ(asked(run_continue(5)), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(saved(), R"({"last_index": 5})");
  // The next cycle of the same run goes on where the one before stopped.
  EXPECT_EQ(asked(run("1\n1\n1\n1\n1\n1\ny\n1\n1\n1\nn\n")), (std::vector<int>{5, 6, 7, 8, 9, 10, 11}));
  // From 5 the first cycle asks #5 to #9; "y", then "1" again, asks the last two, so one run ends
  // at 12.
  EXPECT_EQ(saved(), R"({"last_index": 12})");
}

TEST_F(MainLoop, ContinueModeFollowsABankThatGrewOrShrank) {
  struct Case {
    std::size_t bank_size, saved_position;
    std::vector<int> asked;
    std::size_t next_position;
  };
  // A grown bank resumes at 12; a position past the end (10 of 8) or at it (8 of 8, 3 of 3)
  // restarts at #0; 11 of 12 asks only #11.
  for (const Case& c :
       {Case{20, 12, {12, 13, 14, 15, 16}, 17}, Case{8, 10, {0, 1, 2, 3, 4}, 5}, Case{8, 8, {0, 1, 2, 3, 4}, 5},
        Case{12, 11, {11}, 12}, Case{3, 0, {0, 1, 2}, 3}, Case{3, 3, {0, 1, 2}, 3}}) {
    folder.write("new_questions.json", bank_of(c.bank_size));
    save(c.saved_position);
    EXPECT_EQ(asked(run_continue(c.asked.size())), c.asked) << c.bank_size << " / " << c.saved_position;
    EXPECT_EQ(saved(), "{\"last_index\": " + std::to_string(c.next_position) + "}");
  }
}

TEST_F(MainLoop, ASavedPositionThatIsNoWholeNumberStartsAtTheBeginning) {
  folder.write("new_questions.json", bank_of(12));
  // Negative, written with a fraction, a string, and too large for any integer type: each counts
  // as no position.
  for (const std::string stored : {R"({"last_index": -3})", R"({"last_index": 5.0})", R"({"last_index": "7"})",
                                   R"({"last_index": 99999999999999999999999})"}) {
    folder.write(LAST_INDEX_FILE, stored);
    EXPECT_EQ(asked(run_continue(5)).front(), 0) << stored;
  }
}

TEST_F(MainLoop, RandomModeAsksDistinctQuestionsAndNeverTouchesTheProgressFile) {
  folder.write("new_questions.json", bank_of(3));
  std::vector<int> numbers = asked(run("2\n1\n1\n1\nn\n"));
  std::ranges::sort(numbers);
  EXPECT_EQ(numbers, (std::vector<int>{0, 1, 2}));
  // Random mode never creates the data folder when it is absent, and below it leaves a saved 7
  // unchanged.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / DATA_FOLDER));

  folder.write("new_questions.json", bank_of(40));
  save(7);
  numbers = asked(run("2\n1\n1\n1\n1\n1\nn\n"));
  EXPECT_EQ(std::set<int>(numbers.begin(), numbers.end()).size(), 5u);
  EXPECT_EQ(saved(), R"({"last_index": 7})");
}

TEST_F(MainLoop, OnlyATrimmedOneOrTwoChoosesAMode) {
  folder.write("new_questions.json", bank_of(20));
  // Surrounding tabs, spaces, ideographic spaces and a leading \x1c are trimmed, so each reply
  // chooses continue mode.
  for (const std::string choice : {" 1\t", "\u30001\u3000",
                                   "\x1c"
                                   "1"}) {
    EXPECT_EQ(asked(run(choice + "\n1\n1\n1\n1\n1\nn\n")).size(), 5u) << choice;
  }
  // Fullwidth one, 01, "1.", an empty line and x are each refused: five warnings, six menu prompts
  // counting the first, then end of input leaves without a quiz.
  const std::string output = run("\uFF11\n01\n1.\n\nx\n");
  EXPECT_EQ(count(output, "⚠️ 無効な選択です。もう一度やり直してください。\n"), 5u);
  EXPECT_EQ(count(output, MENU_PROMPT), 6u);
  EXPECT_EQ(count(output, RETRY_PROMPT), 0u);
}

TEST_F(MainLoop, OnlyYAtTheRetryPromptGoesAgain) {
  folder.write("new_questions.json", bank_of(1));
  // Y in either case, with spaces, ideographic spaces or a trailing carriage return, means yes.
  for (const std::string yes : {"y", "Y", "  y\u3000", "Y\r"}) {
    const std::string output = run("2\n1\n" + yes + "\n2\n1\nn\n");
    EXPECT_EQ(count(output, RETRY_PROMPT), 2u) << yes;
    EXPECT_TRUE(output.ends_with(std::string(RETRY_PROMPT) + FAREWELL_LINE)) << yes;
  }
  // Empty, a word, fullwidth letters or two y's all mean no: one retry prompt, then the farewell.
  for (const std::string no : {"n", "", "yes", "\uFF59", "\uFF39", "y y"}) {
    const std::string output = run("2\n1\n" + no + "\n");
    EXPECT_EQ(count(output, RETRY_PROMPT), 1u) << no;
    EXPECT_TRUE(output.ends_with(std::string(RETRY_PROMPT) + FAREWELL_LINE)) << no;
  }
}

TEST_F(MainLoop, EndOfInputAtAnyPromptTakesLeaveAndSavesNothing) {
  folder.write("new_questions.json", bank_of(12));
  save(5);
  // End of input at the menu, inside a continue quiz, inside a random quiz, and at the retry
  // prompt after a finished quiz.
  for (const std::string input : {"", "1\n", "1\n1\n1\n", "2\n1\n1\n1\n1\n1\n", "1\n1\n1\n1\n1\n1\n"}) {
    const std::string output = run(input);
    // The last prompt ends in ": "; a line feed follows before the farewell.
    EXPECT_TRUE(output.ends_with(": \n" + FAREWELL_LINE)) << input;
  }
  EXPECT_EQ(saved(), R"({"last_index": 10})") << "only the quiz that ran to its end moved the position";
}

TEST_F(MainLoop, EndsAfterTheBannerAndWhatKeptTheQuestionsAway) {
  std::istringstream no_input;
  std::ostringstream shown;
  Console console{no_input, shown};
  print_banner(console);
  const std::string banner = shown.str();
  EXPECT_EQ(run(""), banner + "❌ new_questions.json が見つかりません。\n");
  struct Case {
    std::string bank, after_banner;
  };
  // An empty bank ends after the banner alone; a bank starting with a byte order mark fails to
  // load; a question lacking "explanation" adds a line naming #0. The menu is never shown.
  for (const Case& c : {Case{"[]", ""}, Case{"\xEF\xBB\xBF[]", "❌ new_questions.json の読み込みに失敗しました。\n"},
                        Case{R"([{"text": "t", "options": ["a"], "answer": "a"}])",
                             "❌ new_questions.json の読み込みに失敗しました。\n"
                             "❌ 登録番号 #0 の問題に \"explanation\" がありません。\n"}}) {
    folder.write("new_questions.json", c.bank);
    EXPECT_EQ(run("1\n"), banner + c.after_banner) << c.bank;
  }
}

TEST_F(MainLoop, ReadsTheBankAfreshInEveryCycle) {
  folder.write("new_questions.json", bank_of(12));
  // The bank is removed while the program waits at the menu.
  struct RemovingBuffer : std::streambuf {
    explicit RemovingBuffer(std::filesystem::path bank) : bank_(std::move(bank)) {}
    // The first read removes the bank and then serves "x\n"; every later read gets end of input.
    int underflow() override {
      if (served_) return traits_type::eof();
      std::filesystem::remove(bank_);
      served_ = true;
      setg(line_, line_, line_ + 2);
      return traits_type::to_int_type(line_[0]);
    }
    std::filesystem::path bank_;
    bool served_ = false;
    char line_[2] = {'x', '\n'};
  } removing(folder.path() / "new_questions.json");
  std::istream in(&removing);
  std::ostringstream out;
  Console console{in, out};
  RandomEngine engine(5);
  EXPECT_EQ(run_main_loop(console, engine), Flow::leave);
  // After the refused "x" the bank is read again and is found missing.
  EXPECT_TRUE(out.str().ends_with(
      "⚠️ 無効な選択です。もう一度やり直してください。\n❌ new_questions.json "
      "が見つかりません。\n"));
}

TEST_F(MainLoop, SaysSoWhenThePositionCouldNotBeSaved) {
  folder.write("new_questions.json", bank_of(12));
  // A plain file where the data folder should be makes the save fail; the message comes after the
  // praise and before the retry prompt.
  folder.write("Quillomere", "a plain file");
  const std::string output = run_continue(5);
  EXPECT_NE(output.find("素晴らしい英語力です！\n⚠️ "
                        "進捗を保存できませんでした（Quillomere/last_index.json）。\n\n🔄"),
            std::string::npos)
      << output;
  EXPECT_EQ(folder.read("Quillomere"), "a plain file");
}

TEST_F(MainLoop, LeavesAProgressFileThatCannotBeReadAsItIs) {
  folder.write("new_questions.json", bank_of(12));
  std::filesystem::create_directory(folder.path() / DATA_FOLDER);
  // A FIFO as progress file: the quiz starts at #0 without blocking on it, the save is reported as
  // failed, and the FIFO stays.
  ASSERT_EQ(::mkfifo((folder.path() / LAST_INDEX_FILE).c_str(), 0600), 0);
  const std::string output = run_continue(5);
  EXPECT_EQ(asked(output), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_NE(output.find("⚠️ 進捗を保存できませんでした（Quillomere/last_index.json）。\n\n🔄"),
            std::string::npos);
  EXPECT_TRUE(std::filesystem::is_fifo(folder.path() / LAST_INDEX_FILE));
}

TEST_F(MainLoop, AnOverLongLineIsNoValidReplyAtAnyPrompt) {
  folder.write("new_questions.json", bank_of(12));
  const std::string padding(MAX_REPLY_BYTES, ' ');
  // With its white space cut off, each line would be a valid reply.
  const std::string output = run("1" + padding + "\n1\n1" + padding + "\n1\n1\n1\n1\n" + "y" + padding + "\n");
  // Each padded reply is over the limit and refused: once at the menu, once as a skipped answer,
  // and "y" at the retry prompt, which then ends; the four plain answers are correct.
  EXPECT_EQ(count(output, "⚠️ 無効な選択です。もう一度やり直してください。\n"), 1u);
  EXPECT_EQ(count(output, "⚠️ 無効な入力です。スキップします。\n"), 1u);
  EXPECT_EQ(count(output, "✅ 正解！"), 4u);
  EXPECT_TRUE(output.ends_with(std::string(RETRY_PROMPT) + FAREWELL_LINE));
}

// Output that fails once `room` bytes have been written, as a full disk or a closed
// pipe does.
struct FailingBuffer : std::streambuf {
  explicit FailingBuffer(std::size_t room) : room_(room) {}
  // With no put area every character goes through here; after `room` characters eof is returned
  // and the stream fails.
  int overflow(int c) override {
    if (room_ == 0) return traits_type::eof();
    --room_;
    written += static_cast<char>(c);
    return c;
  }
  std::size_t room_;
  std::string written;
};

TEST_F(MainLoop, StopsAndSavesNothingOnceTheOutputFails) {
  folder.write("new_questions.json", bank_of(12));
  save(5);
  const std::string whole = run_continue(5);
  // Everything up to the closing message has reached the output when the position is saved.
  const std::size_t quiz_shown = whole.find(RETRY_PROMPT);
  // Cut off at many lengths: in the banner, at each prompt, in the quiz, at the farewell.
  for (std::size_t room = 0; room < whole.size(); room += 89) {
    save(5);
    std::istringstream in("1\n1\n1\n1\n1\n1\nn\n");
    FailingBuffer failing(room);
    std::ostream out(&failing);
    Console console{in, out};
    RandomEngine engine(3);
    EXPECT_EQ(run_main_loop(console, engine), Flow::output_failed) << room;
    // Failing before the retry prompt appears must leave the position at 5; once the whole quiz
    // has been shown the save has already happened, giving 10.
    EXPECT_EQ(saved(), room < quiz_shown ? R"({"last_index": 5})" : R"({"last_index": 10})") << room;
  }
}

}  // namespace
}  // namespace quillomere
