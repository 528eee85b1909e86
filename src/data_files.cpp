#include "data_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <simdjson.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <limits>
#include <ostream>
#include <system_error>
#include <utility>

#include "atomic_file.hpp"
#include "json_walk.hpp"
#include "package_path.hpp"

namespace quillomere {
namespace {

namespace ondemand = simdjson::ondemand;
using simdjson::error_code;
using simdjson::SUCCESS;

// The bytes of a bank and the parser whose string buffer holds its unescaped strings:
// together they own every text that the questions view.
struct BankStorage {
  simdjson::padded_string text;
  ondemand::parser parser;
};

enum class FileStatus { read, missing, unreadable };

// Reads a whole regular file; anything else that exists (a folder, a pipe) is unreadable.
FileStatus read_whole_file(const std::filesystem::path& path, simdjson::padded_string& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? FileStatus::missing : FileStatus::unreadable;
  FileStatus status = FileStatus::unreadable;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    const auto size = static_cast<std::size_t>(info.st_size);
    simdjson::padded_string buffer(size);
    std::size_t filled = 0;
    while (filled < size) {
      const ssize_t got = ::read(fd, buffer.data() + filled, size - filled);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      filled += static_cast<std::size_t>(got);
    }
    if (filled == size) {
      out = std::move(buffer);
      status = FileStatus::read;
    }
  }
  ::close(fd);
  return status;
}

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

std::string entry_label(std::size_t entry) { return "登録番号 #" + std::to_string(entry) + " の問題"; }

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
  std::vector<std::pair<std::string, std::string>> others;
  for (auto field_result : object) {
    ondemand::field field;
    if (const error_code error = std::move(field_result).get(field)) return error;
    std::string_view name;
    if (const error_code error = field.unescaped_key().get(name)) return error;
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
    return SUCCESS;
  }

  std::ranges::stable_sort(others, {}, &std::pair<std::string, std::string>::first);
  for (std::size_t i = 0; i < others.size(); ++i) {
    if (i + 1 < others.size() && others[i + 1].first == others[i].first) continue;
    json::append_canonical_string(others[i].first, question.other_members);
    question.other_members += others[i].second;
  }
  reading.bank.questions.push_back(std::move(question));
  return SUCCESS;
}

BankReading not_json(std::optional<std::size_t> offset) {
  BankReading reading;
  reading.status = BankReading::Status::not_json;
  reading.error_offset = offset;
  return reading;
}

std::optional<std::size_t> offset_of(ondemand::document& document, const simdjson::padded_string& text) {
  const char* location = nullptr;
  if (document.current_location().get(location)) return std::nullopt;
  return static_cast<std::size_t>(location - text.data());
}

BankReading read_bank(std::shared_ptr<BankStorage> storage) {
  if (starts_with_byte_order_mark(storage->text)) return not_json(0);
  ondemand::document document;
  if (storage->parser.iterate(storage->text).get(document)) return not_json(std::nullopt);
  ondemand::json_type type;
  if (document.type().get(type)) return not_json(offset_of(document, storage->text));

  BankReading reading;
  if (type != ondemand::json_type::array) {
    const bool valid = !validate_document(document, type, storage->text) &&
                       (type == ondemand::json_type::number || read_to_end(document));
    if (!valid) {
      return not_json(offset_of(document, storage->text));
    }
    reading.status = BankReading::Status::not_questions;
    reading.problems.push_back({std::nullopt, "問題ファイルの中身が配列ではありません。"});
    return reading;
  }

  ondemand::array entries;
  if (document.get_array().get(entries)) return not_json(offset_of(document, storage->text));
  std::size_t number = 0;
  for (auto entry_result : entries) {
    ondemand::value entry;
    if (entry_result.get(entry) || read_entry(entry, number, reading)) {
      return not_json(offset_of(document, storage->text));
    }
    ++number;
  }
  if (!read_to_end(document)) return not_json(offset_of(document, storage->text));

  if (!reading.problems.empty()) {
    reading.status = BankReading::Status::not_questions;
    reading.bank.questions.clear();
    return reading;
  }
  reading.bank.storage = std::move(storage);
  return reading;
}

}  // namespace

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
    if (std::move(field_result).get(field) || field.unescaped_key().get(name)) return std::nullopt;
    ondemand::value v = field.value();
    ondemand::json_type type;
    if (v.type().get(type)) return std::nullopt;
    if (name == "last_index") {
      position_token = type == ondemand::json_type::number
                           ? std::optional(json::trim_token(v.raw_json_token()))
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
  auto storage = std::make_shared<BankStorage>();
  storage->text = simdjson::padded_string(json_text);
  return read_bank(std::move(storage));
}

BankReading read_bank_file(const std::filesystem::path& path) {
  auto storage = std::make_shared<BankStorage>();
  switch (read_whole_file(path, storage->text)) {
    case FileStatus::read:
      return read_bank(std::move(storage));
    case FileStatus::missing: {
      BankReading reading;
      reading.status = BankReading::Status::missing;
      return reading;
    }
    case FileStatus::unreadable:
      break;
  }
  BankReading reading;
  reading.status = BankReading::Status::unreadable;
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

std::size_t load_last_index() {
  if (!ensure_data_folder()) return 0;
  simdjson::padded_string text;
  if (read_whole_file(LAST_INDEX_FILE, text) != FileStatus::read) return 0;
  return read_saved_position(std::string_view(text)).value_or(0);
}

bool save_last_index(std::size_t index) {
  if (!ensure_data_folder()) return false;
  return replace_file_atomically(LAST_INDEX_FILE, "{\"last_index\": " + std::to_string(index) + "}");
}

}  // namespace quillomere
