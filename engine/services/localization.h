// Localization: translated texts by key for the current language, read from the JSON
// tables under data/i18n, one file per language:
//   {"language": "Chinese", "code": "zh", "texts": {"CLAIM_TEXT": "领取", ...}}
// The language comes from the program's --lang (a name such as "Chinese" or a code such as
// "zh" or "zh_CN") or else the system locale (LC_ALL, LC_MESSAGES, LANG), and falls back
// to English when nothing matches.
//
// Guarantees: Translate never fails: a missing key, an empty translation or a missing
// table gives the fallback text. A bad table is reported (file and problem) and skipped.
// Does not: plural forms or formatting; reload tables at run time.
// Cost: one hash lookup per translation.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/world.h"

namespace ql {

class Localization : public WorldService {
 public:
  struct Table {
    std::string language;  // "English"
    std::string code;      // "en"
    std::unordered_map<std::string, std::string> texts;
  };

  Localization() = default;

  // Reads one table file: {"language": "English", "code": "en", "texts": {key: text}}.
  // Empty when it cannot be used; each problem names the field ("texts.KEY: ...").
  static std::optional<Table> ReadTable(const std::filesystem::path& file,
                                        std::vector<std::string>& problems);
  // Reads every *.json table of a folder. Problems are appended to errors (and logged).
  bool LoadDirectory(const std::filesystem::path& directory,
                     std::vector<std::string>* errors = nullptr);
  // Adds or replaces a table (tests, tools).
  void AddTable(Table table);

  // Selects by name or code, case-insensitively; a code with a region ("zh_CN.UTF-8")
  // matches its language. False (and nothing changes) when no table matches.
  bool SelectLanguage(std::string_view nameOrCode);
  // --lang when given (false when it names no table), else the system locale, else English.
  bool SelectFromSettings(std::string_view requested = {});
  // The locale text from the environment, in POSIX precedence; empty when unset.
  static std::string SystemLocale();

  // The translation of key in the current language, or fallback.
  std::string Translate(std::string_view key, std::string_view fallback) const;
  // The current language's name ("English", "Chinese"); "English" before any selection.
  const std::string& LanguageName() const;
  std::vector<std::string> LanguageNames() const;

 private:
  const Table* Find(std::string_view nameOrCode) const;

  std::map<std::string, Table> tables_;  // by code
  const Table* current_ = nullptr;
};

}  // namespace ql
