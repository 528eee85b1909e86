// quillomere-check-bank FILE...: reports every problem of question bank files before
// they ship. Exit status 0 when all are ready, 1 when any has a problem, 2 on misuse.
#include <filesystem>
#include <iostream>
#include <string>

#include "bank_check.hpp"
#include "data_files.hpp"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "使い方: quillomere-check-bank 問題ファイル...\n";
    return 2;
  }
  bool all_ready = true;
  for (int i = 1; i < argc; ++i) {
    const std::string file_name = argv[i];
    const quillomere::BankReading reading = quillomere::read_bank_file(file_name);
    const std::vector<std::string> problems = quillomere::bank_problems(reading, file_name);
    for (const std::string& problem : problems) std::cout << "❌ " << problem << '\n';
    if (problems.empty()) {
      std::cout << "✅ " << file_name << ": 問題は見つかりませんでした（" << reading.bank.questions.size()
                << " 問）。\n";
    } else {
      std::cout << "❌ " << file_name << ": " << problems.size() << " 件の問題が見つかりました。\n";
      all_ready = false;
    }
  }
  return all_ready ? 0 : 1;
}
