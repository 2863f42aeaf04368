// Player preferences: integer, float and text values by key, kept in memory and written to
// one JSON file (prefs.json) in the profile folder when Save() is called.
//
// Guarantees:
// - Save() replaces the file atomically (temporary file in the same folder, fsync, rename,
//   fsync of the folder). A crash or failed write at any point leaves the previous file whole.
// - A failed save logs an error naming the file and returns false; values stay in memory, so
//   the caller can retry.
// - A damaged or unreadable file is renamed aside (prefs.json.damaged-<UTC time>[-N]), never
//   deleted or overwritten; one warning names the file and the fault. Every key that still
//   reads correctly is kept; the damaged ones start from their defaults. Only a regular file
//   of at most kFileLimit bytes is read (a pipe or a device is refused, not waited on).
// - GetIntInRange treats a stored value outside its range like a damaged one: one warning,
//   the caller's default.
// - Each value keeps its type across a restart, and floats come back bit for bit (NaN comes
//   back as a NaN, its payload is not kept). Keys are data only: no key affects any path.
//
// - A read-only store (runs that only inspect: level dumps, maps, checks) reads the file like
//   any other and never changes the disk: no folder is made, no leftover or damaged file is
//   moved, and Save() keeps the values in memory and reports success.
//
// Not guaranteed:
// - Nothing reaches the disk until Save(); the destructor does not save.
// - Not thread safe, and one process per profile folder: two stores on the same folder
//   overwrite each other's saves (last Save wins).
// - Keys and texts must be valid UTF-8 (JSON text); setters refuse anything else.
//
// Costs: Get/Set are a map lookup (Set allocates for new keys and texts). Save serializes the
// whole store and, when that differs from what it last wrote, does two fsyncs, which can take
// tens of milliseconds on a slow disk: call it at quit or on leaving a menu, never per frame.
// Loading parses the whole file once, at
// construction.
//
// File format (version 1), one member per key, tagged by type:
//   {
//     "version": 1,
//     "values": {
//       "audio.volume": {"float": 0.800000011920929},
//       "best.score":   {"int": 42},
//       "player.name":  {"string": "Robin"},
//       "tuning.gain":  {"float": "inf"}
//     }
//   }
// Floats are written as the exact double of the float; infinities and NaN, which JSON numbers
// cannot hold, are the strings "inf", "-inf" and "nan". Integers are 64-bit signed. Unknown
// top-level members are ignored; anything else out of shape makes the file damaged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace ql {

enum class PreferenceOp { SetInt, SetFloat, SetString, Delete, DeleteAll, Save };

// Stable lower-case names for traces: "set_int", "set_float", "set_string", "delete",
// "delete_all", "save".
const char* PreferenceOpName(PreferenceOp op);

// One change (or save) reported to the write listener.
struct PreferenceWrite {
  PreferenceOp op;
  std::string key;    // Empty for DeleteAll and Save.
  std::string value;  // The value as text (floats in shortest exact form); empty for deletes;
                      // "ok" or "failed" for Save.
};

enum class PreferencesAccess { ReadWrite, ReadOnly };

class PreferencesStore {
 public:
  using WriteListener = std::function<void(const PreferenceWrite&)>;
  // Test seam, see SetBeforeReplaceHook.
  using BeforeReplaceHook = std::function<bool(const std::filesystem::path& tempFile)>;

  static constexpr const char* kFileName = "prefs.json";
  static constexpr int kFormatVersion = 1;
  // A preferences file holds a few dozen keys; anything much larger is not one.
  static constexpr std::size_t kFileLimit = 1u << 20;

  // $XDG_DATA_HOME/quiverline, or ~/.local/share/quiverline when XDG_DATA_HOME is unset, empty
  // or relative (relative values are invalid for XDG and would follow the working folder).
  static std::filesystem::path DefaultProfileDir();

  // Creates the folder (with parents) if missing and loads prefs.json from it. Problems are
  // logged, never thrown: the store then starts empty and still works in memory.
  explicit PreferencesStore(std::filesystem::path profileDir,
                            PreferencesAccess access = PreferencesAccess::ReadWrite);
  ~PreferencesStore();
  PreferencesStore(const PreferencesStore&) = delete;
  PreferencesStore& operator=(const PreferencesStore&) = delete;

  // Setters replace any value of the key, whatever its type. They return false, change nothing
  // and log an error when the key or text is not valid UTF-8.
  bool SetInt(std::string_view key, std::int64_t value);
  bool SetFloat(std::string_view key, float value);
  bool SetString(std::string_view key, std::string_view value);

  // Getters return the fallback when the key is missing or holds another type.
  std::int64_t GetInt(std::string_view key, std::int64_t fallback = 0) const;
  float GetFloat(std::string_view key, float fallback = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view fallback = {}) const;
  // An integer that must lie in [min, max]. A value outside it (a damaged or hand-edited
  // file) is treated as damaged: one warning naming the file, the key and the value; the key
  // is dropped (the next save no longer holds it) and the fallback is returned.
  std::int64_t GetIntInRange(std::string_view key, std::int64_t fallback, std::int64_t min,
                             std::int64_t max);

  bool HasKey(std::string_view key) const;
  // Returns whether the key existed.
  bool DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes every value to prefs.json atomically. Returns false (and logs an error naming the
  // file) if the file could not be written; the previous file is then untouched. A save that
  // would write exactly what this store's last successful save wrote touches no file (a file
  // removed behind the store's back comes back with the next change).
  bool Save();

  // One listener sees every change and every save, after it happened. Pass nullptr to stop.
  void SetListener(WriteListener listener);

  // Called during Save once the new contents are durable in the temporary file, just before it
  // replaces prefs.json: the most fragile moment of a save. Returning false fails the save.
  // Tests use it to fail or kill a save there; the game never sets it.
  void SetBeforeReplaceHook(BeforeReplaceHook hook);

  const std::filesystem::path& ProfileDir() const { return dir_; }
  const std::filesystem::path& FilePath() const { return file_; }
  bool ReadOnly() const { return access_ == PreferencesAccess::ReadOnly; }

 private:
  using Value = std::variant<std::int64_t, float, std::string>;
  using Values = std::map<std::string, Value, std::less<>>;

  bool Store(std::string_view key, Value value, PreferenceOp op, std::string text);
  void Load();
  void RemoveUnfinishedSaves();
  static bool Parse(const std::string& text, Values& out, std::string& reason);
  bool MoveAside(std::filesystem::path& aside, std::string& error);
  bool WriteFile(const std::string& contents, std::string& error);
  void Notify(PreferenceOp op, std::string_view key, std::string value);

  std::filesystem::path dir_;
  std::filesystem::path file_;
  PreferencesAccess access_ = PreferencesAccess::ReadWrite;
  Values values_;
  WriteListener listener_;
  BeforeReplaceHook beforeReplace_;
  // A damaged file we failed to rename aside. Saving over it would destroy it, so Save first
  // retries the rename and refuses to write while it still fails.
  bool damagedInPlace_ = false;
  // What this store's last successful save wrote, so that a save with nothing new is free.
  std::optional<std::string> lastWritten_;
};

}  // namespace ql
