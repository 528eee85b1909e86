// quillomere-check-bank [--strict] [--summary] FILE...: reports every problem of question
// bank files before they ship, one line each in the form editors and CI jump to.
// Exit status 0 when nothing counts against the files, 1 when something does, 2 on a
// usage error, when standard output cannot be written or when memory runs out.
#include <csignal>
#include <iostream>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "bank_check.hpp"
#include "bank_file.hpp"
#include "bank_summary.hpp"

#ifndef QUILLOMERE_VERSION
#error "QUILLOMERE_VERSION must give the project's version"
#endif

namespace {

using quillomere::Finding;
using quillomere::Severity;

constexpr int CLEAN = 0;
constexpr int FINDINGS = 1;
constexpr int TROUBLE = 2;

constexpr std::string_view USAGE = "使い方: quillomere-check-bank [--strict] [--summary] 問題ファイル...\n";

constexpr std::string_view HELP =
    "Quillomere の問題ファイルを検査し、見つかったことを一つずつ\n"
    "「ファイル:行:列: error: 説明」または「ファイル:行:列: warning: 説明」の形で示します。\n"
    "error はプログラムが問題として使えないもの、warning は読み込めても学習者に\n"
    "見せるべきでない内容です。\n"
    "\n"
    "  --strict    警告も終了ステータスに数える\n"
    "  --summary   分野別・レベル別の問題数と割合、100 問ごとの平均レベル、\n"
    "              分野が 3 つ未満の 5 問の組を示す\n"
    "  --help      この説明を示して終了する\n"
    "  --version   版を示して終了する\n"
    "\n"
    "終了ステータス: 0 数えるべき指摘なし、1 数えるべき指摘あり、\n"
    "2 使い方の誤り、標準出力に書き込めない、またはメモリが足りない。\n"
    "詳しくは quillomere-check-bank(1) を参照してください。\n";

struct Options {
  bool strict = false;
  bool summary = false;
  std::vector<std::string> files;
};

// Checks one file and prints its findings; true when something counts against it.
bool check_file(const std::string& file_name, const Options& options) {
  const quillomere::BankReading reading = quillomere::read_bank_file(file_name);
  std::size_t errors = 0;
  std::size_t warnings = 0;
  quillomere::check_bank(reading, [&](const Finding& finding) {
    ++(finding.severity == Severity::error ? errors : warnings);
    std::cout << quillomere::format_finding(file_name, finding) << '\n';
  });
  const bool loaded = reading.status == quillomere::BankReading::Status::loaded;
  std::cout << file_name << ": エラー " << errors << " 件、警告 " << warnings << " 件";
  if (loaded) std::cout << "（" << reading.bank.questions.size() << " 問）";
  std::cout << "。\n";
  if (options.summary && loaded && !reading.bank.questions.empty()) {
    for (const std::string& line : quillomere::summarize_bank(reading)) std::cout << line << '\n';
  }
  return errors > 0 || (options.strict && warnings > 0);
}

// Ends the program when standard output has failed: a check whose report is lost has
// not been made.
int finish(int status) {
  if (std::cout.flush()) return status;
  std::cerr << "quillomere-check-bank: 標準出力に書き込めません。\n";
  return TROUBLE;
}

}  // namespace

int main(int argc, char** argv) {
  // A reader that went away makes writes fail, which ends the check with status 2.
  std::signal(SIGPIPE, SIG_IGN);
  Options options;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (options_ended || !argument.starts_with("-") || argument == "-") {
      options.files.emplace_back(argument);
    } else if (argument == "--") {
      options_ended = true;
    } else if (argument == "--strict") {
      options.strict = true;
    } else if (argument == "--summary") {
      options.summary = true;
    } else if (argument == "--help") {
      std::cout << USAGE << HELP;
      return finish(CLEAN);
    } else if (argument == "--version") {
      std::cout << "quillomere-check-bank (Quillomere) " QUILLOMERE_VERSION "\n";
      return finish(CLEAN);
    } else {
      std::cerr << "quillomere-check-bank: 知らないオプションです: " << argument << '\n' << USAGE;
      return TROUBLE;
    }
  }
  if (options.files.empty()) {
    std::cerr << "quillomere-check-bank: 問題ファイルを指定してください。\n" << USAGE;
    return TROUBLE;
  }
  bool counted = false;
  try {
    for (const std::string& file : options.files) {
      counted = check_file(file, options) || counted;
      if (!std::cout) break;
    }
  } catch (const std::bad_alloc&) {
    std::cout.flush();
    std::cerr << "quillomere-check-bank: メモリが足りないため検査を続けられません。\n";
    return TROUBLE;
  }
  return finish(counted ? FINDINGS : CLEAN);
}
