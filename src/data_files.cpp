#include "data_files.hpp"

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <new>
#include <ostream>
#include <system_error>
#include <utility>

#include "file_io.hpp"
#include "json_walk.hpp"
#include "package_path.hpp"
#include "page_buffer.hpp"
#include "text.hpp"

namespace quillomere {
namespace {

namespace ondemand = simdjson::ondemand;
using simdjson::error_code;
using simdjson::SUCCESS;

// The bytes of a bank followed by the zeroed padding that simdjson may read past them,
// in a PageBuffer: a large bank's bytes then cost a fraction of the page faults.
class BankText {
 public:
  // Room for `size` bytes, which the caller fills; null when the memory cannot be had.
  char* resize(std::size_t size) {
    const std::size_t needed = size + simdjson::SIMDJSON_PADDING;
    buffer_ = PageBuffer(needed);
    if (!buffer_.data()) return nullptr;
    buffer_.mark_used(needed);
    std::memset(buffer_.data() + size, 0, simdjson::SIMDJSON_PADDING);
    size_ = size;
    return buffer_.data();
  }

  operator std::string_view() const { return {buffer_.data(), size_}; }
  operator simdjson::padded_string_view() const {
    return simdjson::padded_string_view(buffer_.data(), size_, size_ + simdjson::SIMDJSON_PADDING);
  }

 private:
  PageBuffer buffer_;
  std::size_t size_ = 0;
};

// The bytes of a bank and the parser whose string buffer holds its unescaped strings:
// together they own every text that the questions view.
struct BankStorage {
  BankText text;
  ondemand::parser parser;
};

// The most that the parser can take; a larger bank is refused before it is read.
constexpr std::size_t MAX_BANK_BYTES = simdjson::SIMDJSON_MAXSIZE_BYTES;

// A progress file as written is under 40 bytes; anything much longer holds no position
// and is not worth reading.
constexpr std::size_t MAX_PROGRESS_BYTES = 4096;

bool starts_with_byte_order_mark(std::string_view text) { return text.starts_with("\xEF\xBB\xBF"); }

// True once the document has been read to its end with nothing after the top-level value.
bool read_to_end(ondemand::document& document) {
  return document.current_location().error() == simdjson::OUT_OF_BOUNDS;
}

// Reads a whole top-level value that is not an array, only to check that it is valid JSON
// with nothing after it.
error_code validate_document(ondemand::document& document, ondemand::json_type type, std::string_view text) {
  switch (type) {
    case ondemand::json_type::object: {
      ondemand::value root;
      if (const error_code error = document.get_value().get(root)) return error;
      std::string ignored;
      return json::append_canonical(root, ignored);
    }
    case ondemand::json_type::number: {
      // Reading a top-level number's token does not move the document on, so what
      // follows it is checked here: the token reaches to the end of the text.
      const std::string_view token = document.raw_json_token().value_unsafe();
      const bool alone = token.data() + token.size() == text.data() + text.size();
      return alone && json::canonical_number(json::trim_token(token)) ? SUCCESS : simdjson::NUMBER_ERROR;
    }
    case ondemand::json_type::string:
      return document.get_string().error();
    case ondemand::json_type::boolean:
      return document.get_bool().error();
    case ondemand::json_type::null: {
      bool is_null = false;
      if (const error_code error = document.is_null().get(is_null)) return error;
      return is_null ? SUCCESS : simdjson::N_ATOM_ERROR;
    }
    case ondemand::json_type::array:
      break;
  }
  return simdjson::INCORRECT_TYPE;
}

// What is known of one of the four fields while an entry is read; the last of
// duplicate members decides.
enum class FieldState { absent, valid, wrong_type };

error_code read_string_field(ondemand::value v, std::string_view& out, FieldState& state) {
  ondemand::json_type type;
  if (const error_code error = v.type().get(type)) return error;
  if (type != ondemand::json_type::string) {
    state = FieldState::wrong_type;
    std::string ignored;
    return json::append_canonical(v, ignored);
  }
  state = FieldState::valid;
  return json::string_content(v, out);
}

error_code read_options_field(ondemand::value v, std::vector<std::string_view>& out, FieldState& state) {
  out.clear();
  ondemand::json_type type;
  if (const error_code error = v.type().get(type)) return error;
  std::string ignored;
  if (type != ondemand::json_type::array) {
    state = FieldState::wrong_type;
    return json::append_canonical(v, ignored);
  }
  ondemand::array array;
  if (const error_code error = v.get_array().get(array)) return error;
  state = FieldState::valid;
  // The usual four choices in one allocation rather than three.
  out.reserve(4);
  for (auto element : array) {
    ondemand::value option;
    if (const error_code error = element.get(option)) return error;
    if (const error_code error = option.type().get(type)) return error;
    if (type != ondemand::json_type::string) state = FieldState::wrong_type;
    if (state == FieldState::valid) {
      std::string_view text;
      if (const error_code error = json::string_content(option, text)) return error;
      out.push_back(text);
    } else if (const error_code error = json::append_canonical(option, ignored)) {
      return error;
    }
  }
  return SUCCESS;
}

// Reads one entry. A well-formed entry that is no question adds a problem instead.
error_code read_entry(ondemand::value entry, std::size_t number, BankReading& reading) {
  ondemand::json_type type;
  if (const error_code error = entry.type().get(type)) return error;
  if (type != ondemand::json_type::object) {
    std::string ignored;
    if (const error_code error = json::append_canonical(entry, ignored)) return error;
    reading.problems.push_back({number, entry_label(number) + "がオブジェクトではありません。"});
    return SUCCESS;
  }
  ondemand::object object;
  if (const error_code error = entry.get_object().get(object)) return error;

  Question question;
  FieldState text = FieldState::absent;
  FieldState options = FieldState::absent;
  FieldState answer = FieldState::absent;
  FieldState explanation = FieldState::absent;
  json::Members others;
  for (auto field_result : object) {
    ondemand::field field;
    if (const error_code error = std::move(field_result).get(field)) return error;
    std::string_view name;
    if (const error_code error = json::member_name(field, name)) return error;
    error_code error = SUCCESS;
    if (name == "text") {
      error = read_string_field(field.value(), question.text, text);
    } else if (name == "options") {
      error = read_options_field(field.value(), question.options, options);
    } else if (name == "answer") {
      error = read_string_field(field.value(), question.answer, answer);
    } else if (name == "explanation") {
      error = read_string_field(field.value(), question.explanation, explanation);
    } else {
      std::string encoded;
      error = json::append_canonical(field.value(), encoded);
      others.emplace_back(std::string(name), std::move(encoded));
    }
    if (error) return error;
  }

  const std::pair<std::string_view, FieldState> fields[] = {
      {"text", text}, {"options", options}, {"answer", answer}, {"explanation", explanation}};
  for (const auto& [name, state] : fields) {
    if (state == FieldState::valid) continue;
    std::string description = entry_label(number);
    description.append(state == FieldState::absent ? "に \"" : "の \"").append(name);
    if (state == FieldState::absent) {
      description.append("\" がありません。");
    } else {
      description.append(name == "options" ? "\" が文字列の配列ではありません。" : "\" が文字列ではありません。");
    }
    reading.problems.push_back({number, std::move(description)});
  }
  if (!reading.problems.empty() && reading.problems.back().entry == number) return SUCCESS;

  json::append_canonical_members(others, question.other_members);
  reading.bank.questions.push_back(std::move(question));
  return SUCCESS;
}

// Where the structural scan stopped: simdjson names the kind of fault but not its place.
std::optional<std::size_t> locate_scan_error(std::string_view text) {
  const std::size_t valid = valid_utf8_prefix(text);
  bool in_string = false;
  std::size_t string_start = 0;
  for (std::size_t i = 0; i < valid; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!in_string) {
      if (c == '"') {
        in_string = true;
        string_start = i;
      }
    } else if (c == '\\') {
      ++i;
    } else if (c == '"') {
      in_string = false;
    } else if (c < 0x20) {
      return i;
    }
  }
  if (valid < text.size()) return valid;
  if (in_string) return string_start;
  return std::nullopt;
}

BankReading not_json(std::string_view text, std::optional<std::size_t> offset) {
  BankReading reading;
  reading.status = BankReading::Status::not_json;
  if (offset) reading.error_position = position_in(text, *offset);
  return reading;
}

bool is_json_white_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t skip_white_space(std::string_view text, std::size_t i) {
  while (i < text.size() && is_json_white_space(text[i])) ++i;
  return i;
}

// Where the top-level value of a text whose strings are well-formed is not closed (the
// end of the text) or is followed by more than white space (where that begins). The
// parser stops on these without saying where.
std::optional<std::size_t> locate_end_error(std::string_view text) {
  std::size_t i = skip_white_space(text, 0);
  if (i == text.size()) return std::nullopt;
  std::size_t depth = 0;
  bool in_string = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
        if (depth == 0) break;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      ++depth;
    } else if (c == ']' || c == '}') {
      if (depth == 0 || --depth == 0) break;
    } else if (depth == 0 && (is_json_white_space(c) || c == ',' || c == ':')) {
      --i;  // a scalar ends before this character
      break;
    }
  }
  if (i >= text.size()) return in_string || depth > 0 ? std::optional(text.size()) : std::nullopt;
  const std::size_t after = skip_white_space(text, i + 1);
  return after < text.size() ? std::optional(after) : std::nullopt;
}

// Where reading stopped: the earlier of the parser's place and an unclosed or followed
// top-level value. The parser's place is unknown when it names the first character of a
// text that starts with a well-formed bracket.
std::optional<std::size_t> stop_offset(ondemand::document& document, std::string_view text) {
  std::optional<std::size_t> parser_offset;
  const char* location = nullptr;
  if (!document.current_location().get(location)) {
    parser_offset = static_cast<std::size_t>(location - text.data());
  }
  const std::optional<std::size_t> end_error = locate_end_error(text);
  const std::size_t start = skip_white_space(text, 0);
  const bool container = start < text.size() && (text[start] == '[' || text[start] == '{');
  if (parser_offset && container && *parser_offset <= start) parser_offset.reset();
  if (parser_offset && end_error) return std::min(*parser_offset, *end_error);
  if (end_error) return end_error;
  return parser_offset ? parser_offset : std::optional(text.size());
}

// Where reading a top-level value that is no array stopped. A well-formed number with
// more after it stops where the more begins; the parser would name the number.
std::size_t scalar_stop_offset(ondemand::document& document, ondemand::json_type type, std::string_view text) {
  const std::optional<std::size_t> end_error = locate_end_error(text);
  if (type == ondemand::json_type::number && end_error) {
    const std::size_t start = skip_white_space(text, 0);
    std::size_t end = start;
    while (end < text.size() && !is_json_white_space(text[end]) && std::string_view(",:[]{}").find(text[end]) == std::string_view::npos) {
      ++end;
    }
    if (json::canonical_number(text.substr(start, end - start))) return *end_error;
  }
  return stop_offset(document, text).value_or(text.size());
}

BankReading read_bank(std::shared_ptr<BankStorage> storage) {
  const std::string_view text = storage->text;
  if (starts_with_byte_order_mark(text)) return not_json(text, 0);
  ondemand::document document;
  if (storage->parser.iterate(storage->text).get(document)) return not_json(text, locate_scan_error(text));
  ondemand::json_type type;
  if (document.type().get(type)) return not_json(text, stop_offset(document, text));

  BankReading reading;
  if (type != ondemand::json_type::array) {
    const bool valid = !validate_document(document, type, storage->text) &&
                       (type == ondemand::json_type::number || read_to_end(document));
    if (!valid) return not_json(text, scalar_stop_offset(document, type, text));
    reading.status = BankReading::Status::not_questions;
    reading.problems.push_back({std::nullopt, "問題ファイルの中身が配列ではありません。"});
    return reading;
  }

  ondemand::array entries;
  if (document.get_array().get(entries)) return not_json(text, stop_offset(document, text));
  // Room at once for as many questions as the text could hold: growing the list step by
  // step would fault in about twice its final size in fresh pages, while the reserved
  // pages beyond the real count are never touched.
  constexpr std::size_t smallest_question =
      std::string_view(R"({"text":"","options":[],"answer":"","explanation":""})").size();
  reading.bank.questions.reserve(text.size() / smallest_question);
  std::size_t number = 0;
  for (auto entry_result : entries) {
    ondemand::value entry;
    if (entry_result.get(entry)) return not_json(text, stop_offset(document, text));
    reading.entry_offsets.push_back(static_cast<std::size_t>(entry.raw_json_token().data() - text.data()));
    if (read_entry(entry, number, reading)) {
      return not_json(text, stop_offset(document, text));
    }
    ++number;
  }
  if (!read_to_end(document)) return not_json(text, stop_offset(document, text));

  if (!reading.problems.empty()) reading.status = BankReading::Status::not_questions;
  reading.text = text;
  reading.bank.storage = std::move(storage);
  return reading;
}

}  // namespace

std::string entry_label(std::size_t entry) { return concat({"登録番号 #", std::to_string(entry), " の問題"}); }

TextPosition position_in(std::string_view text, std::size_t offset) {
  TextPosition position;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++position.line;
      position.column = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++position.column;
    }
  }
  return position;
}

std::optional<std::size_t> read_saved_position(std::string_view json_text) {
  if (starts_with_byte_order_mark(json_text)) return std::nullopt;
  const simdjson::padded_string text(json_text);
  ondemand::parser parser;
  ondemand::document document;
  ondemand::object object;
  if (parser.iterate(text).get(document) || document.get_object().get(object)) return std::nullopt;
  std::optional<std::string_view> position_token;
  for (auto field_result : object) {
    ondemand::field field;
    std::string_view name;
    if (std::move(field_result).get(field) || json::member_name(field, name)) return std::nullopt;
    ondemand::value v = field.value();
    ondemand::json_type type;
    if (v.type().get(type)) return std::nullopt;
    if (name == "last_index") {
      position_token = type == ondemand::json_type::number ? std::optional(json::trim_token(v.raw_json_token()))
                                                           : std::optional(std::string_view{});
    }
    std::string ignored;
    if (json::append_canonical(v, ignored)) return std::nullopt;
  }
  if (!read_to_end(document) || !position_token) return std::nullopt;

  // Only plain decimal digits: a sign, fraction or exponent is no saved position.
  const std::string_view digits = *position_token;
  std::size_t position = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), position);
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return position;
}

BankReading read_bank_text(std::string_view json_text) {
  if (json_text.size() > MAX_BANK_BYTES) {
    BankReading reading;
    reading.status = BankReading::Status::too_large;
    return reading;
  }
  std::shared_ptr<BankStorage> storage = std::make_shared<BankStorage>();
  char* const room = storage->text.resize(json_text.size());
  if (!room) throw std::bad_alloc();
  std::ranges::copy(json_text, room);
  return read_bank(std::move(storage));
}

BankReading read_bank_file(const std::filesystem::path& path) {
  BankReading reading;
  reading.status = BankReading::Status::unreadable;
  try {
    std::shared_ptr<BankStorage> storage = std::make_shared<BankStorage>();
    const auto make_room = [&storage](std::size_t size) { return storage->text.resize(size); };
    switch (read_whole_file(path, MAX_BANK_BYTES, make_room)) {
      case ReadStatus::read:
        return read_bank(std::move(storage));
      case ReadStatus::missing:
        reading.status = BankReading::Status::missing;
        break;
      case ReadStatus::too_large:
        reading.status = BankReading::Status::too_large;
        break;
      case ReadStatus::unreadable:
        break;
    }
  } catch (const std::bad_alloc&) {
    // A bank too large for this machine's memory is a file it cannot read.
    reading = BankReading{};
    reading.status = BankReading::Status::unreadable;
  }
  return reading;
}

QuestionBank load_questions_from_package(std::string_view filename, std::ostream& out) {
  const std::optional<std::filesystem::path> folder = resource_folder();
  BankReading reading;
  reading.status = BankReading::Status::missing;
  if (folder) reading = read_bank_file(*folder / filename);
  switch (reading.status) {
    case BankReading::Status::loaded:
      return std::move(reading.bank);
    case BankReading::Status::missing:
      out << "❌ " << filename << " が見つかりません。\n";
      break;
    case BankReading::Status::not_questions:
      out << "❌ " << filename << " の読み込みに失敗しました。\n";
      out << "❌ " << reading.problems.front().description << '\n';
      break;
    case BankReading::Status::unreadable:
    case BankReading::Status::too_large:
    case BankReading::Status::not_json:
      out << "❌ " << filename << " の読み込みに失敗しました。\n";
      break;
  }
  return {};
}

bool ensure_data_folder() {
  std::error_code error;
  if (std::filesystem::exists(std::filesystem::symlink_status(DATA_FOLDER, error))) return true;
  std::filesystem::create_directories(DATA_FOLDER, error);
  return !error;
}

SavedPosition load_last_index() {
  if (!ensure_data_folder()) return {};
  // A plain string: read_saved_position makes the padded copy that simdjson reads.
  std::string text;
  const auto make_room = [&text](std::size_t size) {
    text.resize(size);
    return text.data();
  };
  switch (read_whole_file(LAST_INDEX_FILE, MAX_PROGRESS_BYTES, make_room)) {
    case ReadStatus::read:
      return {read_saved_position(text).value_or(0), true};
    case ReadStatus::unreadable:
      return {0, false};
    case ReadStatus::missing:
    case ReadStatus::too_large:
      break;
  }
  return {};
}

bool save_last_index(std::size_t index) {
  if (!ensure_data_folder()) return false;
  return replace_file_atomically(LAST_INDEX_FILE, "{\"last_index\": " + std::to_string(index) + "}");
}

}  // namespace quillomere
