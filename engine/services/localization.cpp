#include "engine/services/localization.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace ql {

namespace {
std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}
}  // namespace

bool Localization::LoadDirectory(const std::filesystem::path& directory, std::vector<std::string>* errors) {
  auto fail = [&](std::string message) {
    Log::Error("{}", message);
    if (errors) errors->push_back(std::move(message));
  };
  std::error_code ec;
  if (!std::filesystem::is_directory(directory, ec)) {
    fail("translations: folder " + directory.string() + " does not exist; texts show their fallbacks");
    return false;
  }
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
    if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  bool ok = true;
  for (const auto& file : files) {
    std::ifstream in(file);
    nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
    const std::string name = file.string();
    if (json.is_discarded() || !json.is_object()) {
      fail(name + ": not a JSON object");
      ok = false;
      continue;
    }
    Table table;
    bool good = true;
    for (const char* field : {"language", "code"}) {
      if (!json.contains(field) || !json[field].is_string() || json[field].get<std::string>().empty()) {
        fail(name + ": \"" + field + "\" must be a non-empty text");
        good = false;
      }
    }
    if (!json.contains("texts") || !json["texts"].is_object()) {
      fail(name + ": \"texts\" must be an object of key to text");
      good = false;
    }
    if (!good) {
      ok = false;
      continue;
    }
    table.language = json["language"].get<std::string>();
    table.code = Lower(json["code"].get<std::string>());
    for (const auto& [key, value] : json["texts"].items()) {
      if (!value.is_string()) {
        fail(name + ": texts." + key + " must be a text, found " + JsonTypeName(value));
        ok = false;
        continue;
      }
      table.texts[key] = value.get<std::string>();
    }
    AddTable(std::move(table));
  }
  return ok;
}

void Localization::AddTable(Table table) {
  const std::string code = Lower(table.code);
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
  if (cut != std::string::npos) {
    wanted.resize(cut);
    if (auto it = tables_.find(wanted); it != tables_.end()) return &it->second;
  }
  return nullptr;
}

bool Localization::SelectLanguage(std::string_view nameOrCode) {
  const Table* table = Find(nameOrCode);
  if (!table) return false;
  current_ = table;
  return true;
}

std::string Localization::SystemLocale() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return value;
  }
  return {};
}

bool Localization::SelectFromSettings(std::string_view requested) {
  if (!requested.empty()) return SelectLanguage(requested);
  const std::string locale = SystemLocale();
  if (!locale.empty() && locale != "C" && locale != "POSIX" && SelectLanguage(locale)) return true;
  SelectLanguage("en");
  return true;
}

std::string Localization::Translate(std::string_view key, std::string_view fallback) const {
  if (current_) {
    auto it = current_->texts.find(std::string(key));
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
