// The built program, driven through its standard input and output as a learner would.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "bank_file.hpp"
#include "process.hpp"
#include "temp_dir.hpp"

namespace quillomere {
namespace {

using testing::Finished;
using testing::run_program;
using testing::Session;
using testing::TempDir;

// The banner opens every run, the bank failures included, and the tests compare it byte for byte,
// so a change to what the program prints first must be made here as well.
const std::string BANNER =
    "******************************************\n"
    "\n"
    " Quillomere\n"
    "\n"
    "\u3000\u3000\u3000       \u3000\u3000© 2026 Quillomere Project\n"
    "\n"
    "******************************************\n";
const std::string MENU =
    "\n📚 モードを選択してください：\n"
    "  1. コンティニューモード（登録順・前回の続き）\n"
    "  2. ランダムモード（ランダム出題）\n"
    "番号で選択: ";
const std::string FAREWELL = "👋 お疲れさまでした！また挑戦してください。\n";

// Questions with a single option each, so that the shuffle cannot change the text.
std::string bank_of(int size) {
  // Odd ids get "choice i" as their answer, which is their only option, so they are judged right;
  // even ids get "choice 99", which matches no option. For example, id 3 is right and id 2 is
  // wrong.
  std::string json = "[\n";
  for (int i = 0; i < size; ++i) {
    json += (i ? ",\n" : "") + std::string(R"(  {"text": "Sentence )") + std::to_string(i) +
            R"( -------.", "options": ["choice )" + std::to_string(i) + R"("], "answer": "choice )" +
            std::to_string(i % 2 ? i : 99) + R"(", "explanation": "解説 )" + std::to_string(i) + "\"}";
  }
  return json + "\n]\n";
}

// This follows the same parity as bank_of. `n` is the position in the round and `id` is the
// registered index, and each block ends with a blank line.
std::string asked_block(int n, int id) {
  const std::string i = std::to_string(id);
  const std::string verdict = id % 2 ? "✅ 正解！\n" : "❌ 不正解。正しい答えは「choice 99」です。\n";
  return "Q" + std::to_string(n) + " [登録番号: #" + i + "]: Sentence " + i + " -------.\n  1. choice " + i +
         "\nあなたの答え（番号で入力）: " + verdict + "📘 解説: 解説 " + i + "\n\n";
}

TEST(Console, PlaysTheTypicalRunExactlyAndSavesWhereItStopped) {
  TempDir folder;
  folder.write("new_questions.json", bank_of(12));
  // "1" picks continue mode, five "1"s answer one round of five questions (ids 0 to 4), and "n"
  // declines a retry. Ids 1 and 3 are right, which gives the 2 / 5 score.
  const Finished first = run_program(folder.path(), "1\n1\n1\n1\n1\n1\nn\n");
  EXPECT_EQ(first.output, BANNER + MENU + "📝 TOEIC Part 5 穴埋め問題\n\n" + asked_block(1, 0) + asked_block(2, 1) +
                              asked_block(3, 2) + asked_block(4, 3) + asked_block(5, 4) +
                              "🎯 あなたのスコア: 2 / 5\n📖 まずは基礎からコツコツと！応援しています！\n" +
                              "\n🔄 もう一度挑戦しますか？ (y/n): " + FAREWELL);
  EXPECT_EQ(first.exit_status, 0);
  EXPECT_EQ(first.errors, "");
  // The saved index is the one after the last question asked, so a run that asked ids 0 to 4
  // stores 5.
  EXPECT_EQ(folder.read("Quillomere/last_index.json"), R"({"last_index": 5})");
}

// The shipped bank, random mode: the test reads the shuffled choices and picks the line
// that shows the stored answer, so every verdict must be right, with its explanation.
TEST(Console, JudgesTheShippedBankByTheLineChosen) {
  TempDir folder;
  const std::string bank_text = testing::read_file(testing::SHIPPED_BANK);
  folder.write("new_questions.json", bank_text);
  const BankReading bank = read_bank_text(bank_text);
  ASSERT_EQ(bank.status, BankReading::Status::loaded);

  Session session(folder.path());
  session.read_until("番号で選択: ");
  session.send("2\n");
  std::string expected_explanations;
  for (int n = 1; n <= 5; ++n) {
    const std::string& shown = session.read_until("あなたの答え（番号で入力）: ");
    const std::string head = "Q" + std::to_string(n) + " [登録番号: #";
    // rfind takes the newest header in the text read so far. stoul then reads the id's digits and
    // stops at the "]" that follows them.
    const std::size_t at = shown.rfind(head);
    ASSERT_NE(at, std::string::npos) << shown;
    const Question& question = bank.bank.questions.at(std::stoul(shown.substr(at + head.size())));
    // The answer is searched for as a whole option line after the header. The one character before
    // its ". " is taken as the number to type.
    const std::size_t answer_line = shown.find(". " + std::string(question.answer) + "\n", at);
    ASSERT_NE(answer_line, std::string::npos);
    session.send(std::string(1, shown[answer_line - 1]) + "\n");
    expected_explanations += "✅ 正解！\n📘 解説: " + std::string(question.explanation) + "\n";
  }
  session.read_until("(y/n): ");
  session.send("n\n");
  const Finished finished = session.finish();
  EXPECT_EQ(finished.exit_status, 0);
  std::string verdicts;
  // Each slice runs from a ✅ through the first newline of the blank line that ends its block. That
  // keeps the verdict and explanation lines in the same shape as expected_explanations.
  for (std::size_t at = finished.output.find("✅"); at != std::string::npos; at = finished.output.find("✅", at + 1)) {
    verdicts += finished.output.substr(at, finished.output.find("\n\n", at) - at + 1);
  }
  EXPECT_EQ(verdicts, expected_explanations);
  EXPECT_NE(finished.output.find("🎯 あなたのスコア: 5 / 5\n🌟 パーフェクト！素晴らしい英語力です！\n"),
            std::string::npos);
}

TEST(Console, EndOfInputAtAPromptSaysFarewellAndExitsWithZero) {
  TempDir folder;
  folder.write("new_questions.json", bank_of(12));
  // The input ends after the first answer, so the program meets end of input at the second
  // question's prompt.
  const Finished finished = run_program(folder.path(), "1\n1\n");
  EXPECT_TRUE(finished.output.ends_with("あなたの答え（番号で入力）: \n" + FAREWELL));
  EXPECT_EQ(finished.exit_status, 0);
  EXPECT_EQ(finished.errors, "");
}

TEST(Console, InterruptAtAPromptSaysFarewellAndEndsByTheSignal) {
  TempDir folder;
  folder.write("new_questions.json", bank_of(12));
  Session session(folder.path());
  session.read_until("番号で選択: ");
  session.send("1\n");
  session.read_until("あなたの答え（番号で入力）: ");
  session.interrupt();
  const Finished finished = session.finish();
  EXPECT_TRUE(finished.output.ends_with("あなたの答え（番号で入力）: \n" + FAREWELL));
  EXPECT_EQ(finished.signal, SIGINT);
  // An interrupted round saves no position: no index file is written at all.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "Quillomere/last_index.json"));
}

// The main loop's tests show what each failure prints after the banner; the process
// ends with status 0 and a quiet standard error.
TEST(Console, BankFailuresEndAfterTheBannerWithZero) {
  TempDir folder;
  const Finished missing = run_program(folder.path(), "");
  EXPECT_EQ(missing.output, BANNER + "❌ new_questions.json が見つかりません。\n");
  EXPECT_EQ(missing.exit_status, 0);
  EXPECT_EQ(missing.errors, "");
  // The three banks are an empty array, the same array after a UTF-8 byte order mark, and a
  // question with no explanation member. Only the banner prefix is checked here.
  for (const std::string bank : {"[]", "\xEF\xBB\xBF[]", R"([{"text": "t", "options": ["a"], "answer": "a"}])"}) {
    folder.write("new_questions.json", bank);
    const Finished finished = run_program(folder.path(), "1\n");
    EXPECT_EQ(finished.exit_status, 0) << bank;
    EXPECT_EQ(finished.errors, "") << bank;
    EXPECT_TRUE(finished.output.starts_with(BANNER)) << bank;
  }
}

TEST(Console, CarriageReturnLineEndsAndInvalidBytesAreHarmless) {
  TempDir folder;
  folder.write("new_questions.json", bank_of(12));
  // The first line of invalid bytes is refused at the menu, and "\xc0" is skipped as an answer.
  // The skipped answer still uses up a question, so the round of five ends at index 5, as with
  // valid input.
  const Finished finished = run_program(folder.path(), "\xff\xfe\r\n1\r\n\xc0\r\n1\r\n1\r\n1\r\n1\r\nn\r\n");
  EXPECT_NE(finished.output.find(
                "番号で選択: ⚠️ 無効な選択です。もう一度やり直してください。\n"),
            std::string::npos);
  EXPECT_NE(finished.output.find(
                "あなたの答え（番号で入力）: ⚠️ 無効な入力です。スキップします。\n"),
            std::string::npos);
  EXPECT_EQ(finished.exit_status, 0);
  EXPECT_EQ(folder.read("Quillomere/last_index.json"), R"({"last_index": 5})");
}

TEST(Console, StopsWithStatusOneWhenTheOutputCannotBeWritten) {
  TempDir folder;
  folder.write("new_questions.json", bank_of(12));
  folder.write("Quillomere/last_index.json", R"({"last_index": 5})");
  // Writes to /dev/full fail, so the program must stop with status 1 and leave the existing index
  // file exactly as it was.
  const Finished full = run_program(folder.path(), "1\n1\n1\n1\n1\n1\nn\n", {.output = "/dev/full"});
  EXPECT_EQ(full.exit_status, 1);
  EXPECT_EQ(full.errors, "❌ 標準出力に書き込めないため終了します。\n");
  EXPECT_EQ(folder.read("Quillomere/last_index.json"), R"({"last_index": 5})");

  // A reader that goes away, whether SIGPIPE was left to end programs or ignored.
  ::signal(SIGPIPE, SIG_IGN);
  // The reader is closed before the answers arrive. Whether SIGPIPE is left at its default or
  // ignored in the child, the program must end by its own exit status 1, not by the signal.
  for (const bool ignore_sigpipe : {false, true}) {
    Session session(folder.path(), {.ignore_sigpipe = ignore_sigpipe});
    session.read_until("番号で選択: ");
    session.close_output();
    session.send("1\n1\n1\n1\n1\n1\ny\n");
    const Finished closed = session.finish();
    EXPECT_EQ(closed.signal, 0) << ignore_sigpipe;
    EXPECT_EQ(closed.exit_status, 1) << ignore_sigpipe;
    EXPECT_EQ(closed.errors, "❌ 標準出力に書き込めないため終了します。\n");
    EXPECT_EQ(folder.read("Quillomere/last_index.json"), R"({"last_index": 5})");
  }
}

// An input left non-blocking that has nothing yet is waited on, not taken for its end.
TEST(Console, WaitsForInputOnANonBlockingPipe) {
  TempDir folder;
  folder.write("new_questions.json", bank_of(12));
  // The answers are sent in two parts with a pause until Q2 shows. This leaves the program facing
  // an empty non-blocking pipe between them.
  Session session(folder.path(), {.nonblocking_input = true});
  session.read_until("番号で選択: ");
  session.send("1\n1\n");
  session.read_until("Q2 [登録番号: #1]");
  session.send("1\n1\n1\n1\nn\n");
  const Finished finished = session.finish();
  EXPECT_EQ(finished.exit_status, 0);
  EXPECT_TRUE(finished.output.ends_with("(y/n): " + FAREWELL)) << finished.output;
  EXPECT_EQ(folder.read("Quillomere/last_index.json"), R"({"last_index": 5})");
}

// The number after `key` in a file of /proc/PID, 0 when there is none.
std::size_t proc_value(pid_t pid, const std::string& file, std::string_view key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  for (std::string line; std::getline(in, line);) {
    // stoul skips the spaces after the key and stops at a trailing unit such as " kB". An
    // unreadable file or a missing key gives 0.
    if (line.starts_with(key)) return std::stoul(line.substr(key.size()));
  }
  return 0;
}

TEST(Console, KeepsItsMemoryFlatOnEndlessInputWithoutALineEnd) {
  TempDir folder;
  folder.write("new_questions.json", bank_of(12));
  // /dev/zero supplies NUL bytes without end and never a newline, so the menu prompt reads one
  // line that never finishes.
  Session session(folder.path(), {.input = "/dev/zero"});
  session.read_until("番号で選択: ");
  // Well past the bound below, so that a line kept whole would show.
  constexpr std::size_t enough_bytes = std::size_t{100} << 20;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  // rchar counts the bytes the process has read. The loop polls every 20 ms until 100 MiB have
  // been read or the minute runs out.
  while (proc_value(session.pid(), "io", "rchar:") < enough_bytes && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_GE(proc_value(session.pid(), "io", "rchar:"), enough_bytes) << "bytes read in a minute";
  // VmHWM is the process's peak resident memory in kB. It must stay under 50 MiB even though at
  // least 100 MiB have been read.
  const std::size_t peak_kib = proc_value(session.pid(), "status", "VmHWM:");
  EXPECT_GT(peak_kib, 0u);
  EXPECT_LT(peak_kib, 50u * 1024) << "peak resident memory in KiB";
}

}  // namespace
}  // namespace quillomere
