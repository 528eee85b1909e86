#include "bank_file.hpp"

#include <simdjson.h>

#include <algorithm>
#include <new>
#include <optional>
#include <utility>

#include "bank_entry.hpp"
#include "concat.hpp"
#include "file_io.hpp"
#include "json_canonical.hpp"
#include "json_location.hpp"
#include "json_read.hpp"

namespace quillomere {

namespace ondemand = simdjson::ondemand;
using simdjson::error_code;
using simdjson::SUCCESS;

// The bytes of a bank followed by the zeroed padding that simdjson may read past them,
// and the parser whose string buffer holds the unescaped strings: together they own every
// text that the questions of one reading view.
struct BankStorage {
  simdjson::padded_string text;
  ondemand::parser parser;
};

namespace {

// The top level of a bank document, counted as MAX_DEPTH counts them.
constexpr std::size_t TOP_LEVEL = 1;

// The most that the parser can take; a larger bank is refused before it is read.
constexpr std::size_t MAX_BANK_BYTES = simdjson::SIMDJSON_MAXSIZE_BYTES;

// Reads a whole top-level value that is not an array, only to check that it is valid JSON
// with nothing after it.
error_code validate_document(ondemand::document& document, ondemand::json_type type, std::string_view text) {
  switch (type) {
    case ondemand::json_type::object: {
      ondemand::value root;
      if (const error_code error = document.get_value().get(root)) return error;
      return json::check_value(root, TOP_LEVEL);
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

BankReading not_json(std::string_view text, std::optional<std::size_t> offset) {
  BankReading reading;
  reading.status = BankReading::Status::not_json;
  if (offset) reading.error_position = position_in(text, *offset);
  return reading;
}

// Reads every entry of the array, examining them while the problems kept are within the
// limits and checking the rest as JSON only; `count` ends as the number of entries.
error_code read_entries(ondemand::array entries, std::string_view text, const ReadingLimits& limits,
                        BankReading& reading, std::size_t& count) {
  for (auto entry_result : entries) {
    ondemand::value entry;
    if (const error_code error = entry_result.get(entry)) return error;
    const auto offset = static_cast<std::size_t>(entry.raw_json_token().data() - text.data());
    error_code error = SUCCESS;
    if (reading.problems.size() < limits.problems) {
      if (limits.entry_offsets) reading.entry_offsets.push_back(offset);
      error = read_entry(entry, count, reading);
    } else {
      if (!reading.unexamined_offset) reading.unexamined_offset = offset;
      error = json::check_value(entry, ENTRY_LEVEL);
    }
    if (error) return error;
    ++count;
  }
  return SUCCESS;
}

BankReading read_bank(std::shared_ptr<BankStorage> storage, const ReadingLimits& limits) {
  const std::string_view text = storage->text;
  if (json::starts_with_byte_order_mark(text)) return not_json(text, 0);
  ondemand::document document;
  if (const error_code error = storage->parser.iterate(storage->text).get(document)) {
    if (error == simdjson::MEMALLOC) throw std::bad_alloc();
    return not_json(text, scan_error_offset(text));
  }
  ondemand::json_type type;
  if (document.type().get(type) != SUCCESS) return not_json(text, stop_offset(document, text));

  BankReading reading;
  if (type != ondemand::json_type::array) {
    const bool valid = validate_document(document, type, text) == SUCCESS &&
                       (type == ondemand::json_type::number || json::read_to_end(document));
    if (!valid) return not_json(text, scalar_stop_offset(document, type, text));
    reading.status = BankReading::Status::not_questions;
    reading.problems.push_back({std::nullopt, "問題ファイルの中身が配列ではありません。"});
    return reading;
  }

  ondemand::array entries;
  if (document.get_array().get(entries) != SUCCESS) return not_json(text, stop_offset(document, text));
  std::size_t number = 0;
  if (read_entries(entries, text, limits, reading, number) != SUCCESS || !json::read_to_end(document)) {
    return not_json(text, stop_offset(document, text));
  }

  if (!reading.problems.empty()) reading.status = BankReading::Status::not_questions;
  reading.text = text;
  reading.bank.storage = std::move(storage);
  return reading;
}

// Storage for `size` bytes, which the caller fills.
std::shared_ptr<BankStorage> storage_for(std::size_t size) {
  auto storage = std::make_shared<BankStorage>();
  storage->text = simdjson::padded_string(size);
  if (storage->text.data() == nullptr) throw std::bad_alloc();
  return storage;
}

}  // namespace

std::string entry_label(std::size_t entry) { return concat({"登録番号 #", std::to_string(entry), " の問題"}); }

std::string entry_range(std::size_t first, std::size_t last) {
  return concat({"#", std::to_string(first), "〜#", std::to_string(last)});
}

BankReading read_bank_text(std::string_view json_text, const ReadingLimits& limits) {
  if (json_text.size() > MAX_BANK_BYTES) return BankReading::unread(FileStatus::too_large);
  std::shared_ptr<BankStorage> storage = storage_for(json_text.size());
  std::ranges::copy(json_text, storage->text.data());
  return read_bank(std::move(storage), limits);
}

BankReading read_bank_file(const std::filesystem::path& path, const ReadingLimits& limits) {
  std::shared_ptr<BankStorage> storage;
  const FileStatus file = read_whole_file(path, MAX_BANK_BYTES, [&storage](std::size_t size) {
    storage = storage_for(size);
    return storage->text.data();
  });
  return file == FileStatus::ok ? read_bank(std::move(storage), limits) : BankReading::unread(file);
}

}  // namespace quillomere
