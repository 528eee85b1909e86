/*
 * Builds a JSON array of synthetic questions from fixed tables. Each question draws a sentence
 * frame, fills its subject, numbered-detail and clause slots from the word tables, shuffles the
 * frame's four options and records the answer as the correct option's text. One engine seeded with
 * the count makes every draw in a fixed order, so with the same standard library a count gives the
 * same bank each time, and reordering the draws changes every bank.
 */
#include "bank_generator.hpp"

#include <algorithm>
#include <array>
#include <random>
#include <string_view>

namespace quillomere::bench {
namespace {

constexpr std::array<std::string_view, 12> SUBJECTS = {
    "The marketing department", "Ms. Tanaka",
    "Our regional manager",     "The new intern",
    "The board of directors",   "Mr. Alvarez",
    "The accounting team",      "Every applicant",
    "The hotel staff",          "The project coordinator",
    "The city council",         "Our customers",
};
// Each holds one number, written where the '#' stands.
constexpr std::array<std::string_view, 6> DETAILS = {
    "for Room #",       "for order #",  "at the # Main Street branch", "for the # new members",
    "under contract #", "for flight #",
};
constexpr std::array<std::string_view, 10> CLAUSES = {
    "before the end of the quarter", "at the annual meeting",       "according to the revised schedule",
    "once the budget is approved",   "during the lobby renovation", "in time for the product launch",
    "after reviewing the contract",  "despite the delays",          "at the request of several clients",
    "within two business days",
};

// A sentence with the subject at 'S', the detail at 'D' and the clause at 'C'.
struct Frame {
  std::string_view sentence;
  std::array<std::string_view, 4> options;
  // Index into options of the correct one in the frame's own order, from 0 to 3.
  std::size_t answer;
  std::string_view explanation;
};
constexpr std::array<Frame, 6> FRAMES = {{
    {"S reviewed the proposal D ------- C.",
     {"careful", "carefully", "care", "caring"},
     1,
     "動詞 reviewed を修飾するので、副詞の carefully（注意深く）が正解です。"},
    {"S sent the report D ------- Friday C.",
     {"by", "until", "since", "during"},
     0,
     "期限を表す「～までに」は by です。until は動作の継続を表します。"},
    {"S expressed strong ------- for the plan D C.",
     {"support", "supported", "supportive", "supports"},
     0,
     "形容詞 strong の後ろには名詞が必要なので、support（支持）が入ります。"},
    {"S has ------- the new rules D C.",
     {"adopt", "adopted", "adopting", "adopts"},
     1,
     "現在完了形 has の後ろは過去分詞なので、adopted（採用した）が正解です。"},
    {"S will post the results D ------- C.",
     {"short", "shortly", "shorten", "shorts"},
     1,
     "動詞句を修飾するのは副詞なので、shortly（まもなく）が入ります。"},
    {"S asked ------- to confirm the booking D C.",
     {"we", "our", "us", "ours"},
     2,
     "動詞 asked の目的語になるのは目的格なので、us が正解です。"},
}};

// None of the pieces holds a quote, a backslash or a control character, so quoting is
// all that JSON needs.
void append_string(std::string& out, std::string_view text) {
  out += '"';
  out += text;
  out += '"';
}

}  // namespace

std::string generated_bank(std::size_t count) {
  // The count is the only seed, so it alone fixes every draw below.
  std::mt19937_64 engine(count);
  // A uniform index in [0, n - 1]; every table here is non-empty, so n is never zero.
  const auto pick = [&engine](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(engine); };
  std::string bank = "[\n";
  for (std::size_t i = 0; i < count; ++i) {
    const Frame& frame = FRAMES[pick(FRAMES.size())];
    std::string detail(DETAILS[pick(DETAILS.size())]);
    // Each detail holds one '#', replaced by 100 + pick(9900), a number from 100 (draw 0) to 9999
    // (draw 9899).
    detail.replace(detail.find('#'), 1, std::to_string(100 + pick(9900)));
    std::string text;
    // Every 'S', 'D' and 'C' in a frame is a slot, so frame prose must not use these capitals
    // elsewhere; the detail is drawn once per question, while subjects and clauses are drawn per
    // slot.
    for (const char c : frame.sentence) {
      if (c == 'S') {
        text += SUBJECTS[pick(SUBJECTS.size())];
      } else if (c == 'D') {
        text += detail;
      } else if (c == 'C') {
        text += CLAUSES[pick(CLAUSES.size())];
      } else {
        text += c;
      }
    }
    // The options are shuffled in a copy, while the answer below is taken from the frame's own
    // order, so it stays the correct text: frame 0 always answers "carefully" wherever that option
    // lands.
    std::array<std::string_view, 4> options = frame.options;
    std::ranges::shuffle(options, engine);
    bank += "{\"text\":";
    append_string(bank, text);
    bank += ",\"options\":[";
    for (std::size_t k = 0; k < options.size(); ++k) {
      if (k > 0) bank += ',';
      append_string(bank, options[k]);
    }
    bank += "],\"answer\":";
    append_string(bank, frame.options[frame.answer]);
    bank += ",\"explanation\":";
    append_string(bank, frame.explanation);
    // No comma follows the last entry, and a count of 0 gives "[\n]\n".
    bank += i + 1 < count ? "},\n" : "}\n";
  }
  return bank + "]\n";
}

}  // namespace quillomere::bench
