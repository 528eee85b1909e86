/*
 * Reads a bank file into a FloorBank with simdjson's on-demand parser. The file is loaded into the
 * bank's padded buffer and iterated as one array, and each object's text, answer, explanation and
 * options become string views in a Question. Those views point into buffers held by the same
 * FloorBank, so the records stay valid only while it lives. Any load, type or string error returns
 * null.
 */
#include "floor.hpp"

#include <string_view>

namespace quillomere::bench {

namespace ondemand = simdjson::ondemand;

std::unique_ptr<FloorBank> floor_read(const std::filesystem::path& path) {
  auto bank = std::make_unique<FloorBank>();
  if (simdjson::padded_string::load(path.string()).get(bank->text) != simdjson::SUCCESS) return nullptr;
  ondemand::document document;
  ondemand::array entries;
  if (bank->parser.iterate(bank->text).get(document) != simdjson::SUCCESS ||
      document.get_array().get(entries) != simdjson::SUCCESS) {
    return nullptr;
  }
  for (auto entry : entries) {
    ondemand::object object;
    if (entry.get_object().get(object) != simdjson::SUCCESS) return nullptr;
    Question& question = bank->questions.emplace_back();
    for (auto field : object) {
      std::string_view name;
      if (field.unescaped_key().get(name) != simdjson::SUCCESS) return nullptr;
      ondemand::value value = field.value();
      if (name == "options") {
        for (auto option : value.get_array()) {
          std::string_view text;
          if (option.get_string().get(text) != simdjson::SUCCESS) return nullptr;
          question.options.push_back(text);
        }
        continue;
      }
      // A repeated text, answer or explanation member overwrites the earlier view, whereas
      // repeated options members keep appending to one list.
      std::string_view* const field_text = name == "text"          ? &question.text
                                           : name == "answer"      ? &question.answer
                                           : name == "explanation" ? &question.explanation
                                                                   : nullptr;
      // The authors' further members are left unread.
      if (field_text && value.get_string().get(*field_text) != simdjson::SUCCESS) return nullptr;
    }
  }
  return bank;
}

}  // namespace quillomere::bench
