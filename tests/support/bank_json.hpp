// Bank entries as JSON text, for tests that write or read banks.
#pragma once

#include <string>
#include <string_view>

namespace quillomere::testing {

// A question whose text is `text`, with two options; `extra` is added before the closing
// brace, e.g. further members.
inline std::string question_json(std::string_view text, std::string_view extra = "") {
  return std::string(R"({"text": ")") + std::string(text) +
         R"(", "options": ["a", "b"], "answer": "a", "explanation": "e")" + std::string(extra) + "}";
}

}  // namespace quillomere::testing
