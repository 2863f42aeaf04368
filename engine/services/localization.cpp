/*
 * Loads translation tables from JSON files and looks up texts in the selected one. LoadDirectory
 * passes each file through ReadTable and AddTable, which stores it under its lower-case code;
 * SelectLanguage or SelectFromSettings then points current_ at a stored table, and Translate reads
 * from it. current_ points into tables_, so a change to tables_ must set it again. With nothing
 * selected, Translate returns the caller's fallback.
 */
#include "engine/services/localization.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/core/json_io.h"
#include "engine/core/log.h"

namespace ql {

namespace {
// The unsigned char parameter matters: std::tolower is undefined for most negative values, which
// bytes of non-ASCII text can be.
std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return out;
}
}  // namespace

bool Localization::LoadDirectory(const std::filesystem::path& directory,
                                 std::vector<std::string>* errors) {
  auto fail = [&](std::string message) {
    Log::Error("{}", message);
    if (errors) errors->push_back(std::move(message));
  };
  std::error_code ec;
  if (!std::filesystem::is_directory(directory, ec)) {
    fail("translations: folder " + directory.string() +
         " does not exist; texts show their fallbacks");
    return false;
  }
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
    if (entry.is_regular_file() && entry.path().extension() == ".json")
      files.push_back(entry.path());
  }
  // Directory order is unspecified; sorting makes the result repeatable when two files share a
  // code, where the later name wins.
  std::sort(files.begin(), files.end());
  bool ok = true;
  for (const auto& file : files) {
    std::vector<std::string> problems;
    std::optional<Table> table = ReadTable(file, problems);
    for (const std::string& p : problems) fail(file.string() + ": " + p);
    // A table can load and still count as a problem: an unknown field makes the result false, yet
    // its texts are used.
    if (!problems.empty()) ok = false;
    if (table) AddTable(std::move(*table));
  }
  return ok;
}

std::optional<Localization::Table> Localization::ReadTable(const std::filesystem::path& file,
                                                           std::vector<std::string>& problems) {
  std::string text, error;
  if (ReadRegularFile(file, kDataFileLimit, text, error) != FileReadError::None) {
    problems.push_back("not a JSON object: it cannot be read (" + error + ")");
    return std::nullopt;
  }
  nlohmann::json json;
  if (!ParseJsonText(text, json, error)) {
    problems.push_back("not a JSON object (" + error + ")");
    return std::nullopt;
  }
  if (!json.is_object()) {
    problems.push_back(
        "not a JSON object: a translation table is {\"language\", \"code\", \"texts\"}");
    return std::nullopt;
  }
  Table table;
  bool good = true;
  for (const char* field : {"language", "code"}) {
    const std::optional<std::string> value = StringMember(json, field);
    if (!value || value->empty()) {
      problems.push_back("\"" + std::string(field) + "\" must be a non-empty text");
      good = false;
    } else {
      (std::string_view(field) == "code" ? table.code : table.language) = *value;
    }
  }
  const nlohmann::json* texts = Member(json, "texts");
  if (!texts || !texts->is_object()) {
    problems.push_back("\"texts\" must be an object of key to text");
    good = false;
  }
  for (const auto& [key, value] : json.items()) {
    if (key != "language" && key != "code" && key != "texts")
      problems.push_back("\"" + key + "\" is an unknown field");
  }
  // Past this point texts is a valid object, since a missing or mistyped one has cleared good.
  if (!good) return std::nullopt;
  table.code = Lower(table.code);
  for (const auto& [key, value] : texts->items()) {
    if (!value.is_string()) {
      problems.push_back("texts." + key + " must be a text, found " + JsonTypeName(value));
      // Only the bad entry is dropped; Translate then falls back for that key.
      continue;
    }
    table.texts[key] = value.get<std::string>();
  }
  return table;
}

void Localization::AddTable(Table table) {
  const std::string code = Lower(table.code);
  // Copied as a string because the assignment below may overwrite the very table current_ points
  // to.
  const std::string language = current_ ? current_->code : std::string();
  tables_[code] = std::move(table);
  current_ = language.empty() ? nullptr : Find(language);  // the map may have moved nodes
}

const Localization::Table* Localization::Find(std::string_view nameOrCode) const {
  std::string wanted = Lower(nameOrCode);
  for (const auto& [code, table] : tables_) {
    if (Lower(table.language) == wanted || code == wanted) return &table;
  }
  // "zh_CN.UTF-8" -> "zh"
  const auto cut = wanted.find_first_of("_.@-");
  // Tried only after the full name: "pt-BR" finds a "pt-br" table first and "pt" otherwise.
  if (cut != std::string::npos) {
    wanted.resize(cut);
    if (auto it = tables_.find(wanted); it != tables_.end()) return &it->second;
  }
  return nullptr;
}

bool Localization::SelectLanguage(std::string_view nameOrCode) {
  const Table* table = Find(nameOrCode);
  // A failed selection keeps the language in use.
  if (!table) return false;
  current_ = table;
  return true;
}

std::string Localization::SystemLocale() {
  // The order is POSIX precedence; an empty variable counts as unset.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return value;
  }
  return {};
}

bool Localization::SelectFromSettings(std::string_view requested) {
  // An explicit request gets no fallback: an unknown name returns false and leaves the selection
  // alone.
  if (!requested.empty()) return SelectLanguage(requested);
  const std::string locale = SystemLocale();
  if (!locale.empty() && locale != "C" && locale != "POSIX" && SelectLanguage(locale)) return true;
  // The result is ignored: without an English table the current selection stays and the call still
  // returns true.
  SelectLanguage("en");
  return true;
}

std::string Localization::Translate(std::string_view key, std::string_view fallback) const {
  if (current_) {
    auto it = current_->texts.find(std::string(key));
    // An empty translation counts as missing, so the fallback shows instead of a blank.
    if (it != current_->texts.end() && !it->second.empty()) return it->second;
  }
  return std::string(fallback);
}

const std::string& Localization::LanguageName() const {
  static const std::string kEnglish = "English";
  return current_ ? current_->language : kEnglish;
}

std::vector<std::string> Localization::LanguageNames() const {
  std::vector<std::string> names;
  for (const auto& [code, table] : tables_) names.push_back(table.language);
  return names;
}

}  // namespace ql
