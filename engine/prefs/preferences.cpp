/*
 * Keeps preferences as typed values in an in-memory map and moves them to and from one JSON file.
 * The constructor runs Load, which hands the text to Parse and puts a damaged file out of the way
 * with MoveAside. Setters meet in Store and getters read the map directly, so only Save and its
 * helper WriteFile write values to disk. Two members carry state between saves: damagedInPlace_
 * blocks writing over a file that could not be moved, and lastWritten_ lets an unchanged save
 * return early. Changes and saves end in Notify, after the fact.
 */
#include "engine/prefs/preferences.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>
#include <vector>

#include "engine/core/json_io.h"
#include "engine/core/log.h"
#include "engine/platform/charconv.h"
#include "engine/platform/files.h"
#include "engine/platform/storage.h"

namespace ql {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// WriteFile builds its temporary names from this prefix and RemoveUnfinishedSaves deletes by it,
// so both must keep using the same one.
constexpr std::string_view kTempPrefix = "prefs.json.tmp-";

// Strips leading spaces only; trailing ones stay.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

std::string ErrnoText(int error) {
  return std::generic_category().message(error);
}

// A key as a quoted, escaped string, safe to put in a log line whatever it holds.
std::string Quote(std::string_view text) {
  // The replace handler swaps invalid UTF-8 for a replacement character instead of throwing. Store
  // relies on this when it logs a key it has just refused for bad UTF-8.
  return json(std::string(text)).dump(-1, ' ', false, json::error_handler_t::replace);
}

// Shortest text that reads back as the same float; "inf", "-inf" and "nan" otherwise.
std::string FloatText(float value) {
  std::array<char, 64> buffer{};
  auto result = FloatToChars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

// The library writes a non-finite number as null, which Parse would reject under "float", so these
// three cases become the strings Parse looks for.
json FloatToJson(float value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  return static_cast<double>(value);  // Exact: every float is a double.
}

std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  // The stamp takes 16 characters plus the terminator, so it fits. It holds no colons or spaces
  // because it becomes part of a file name.
  std::array<char, 32> buffer{};
  std::strftime(buffer.data(), buffer.size(), "%Y%m%dT%H%M%SZ", &utc);
  return buffer.data();
}

}  // namespace

const char* PreferenceOpName(PreferenceOp op) {
  // There is no default case, so a compiler can warn when a new operation is left out. The return
  // after the switch covers values outside the enum.
  switch (op) {
    case PreferenceOp::SetInt:
      return "set_int";
    case PreferenceOp::SetFloat:
      return "set_float";
    case PreferenceOp::SetString:
      return "set_string";
    case PreferenceOp::Delete:
      return "delete";
    case PreferenceOp::DeleteAll:
      return "delete_all";
    case PreferenceOp::Save:
      return "save";
  }
  return "unknown";
}

fs::path PreferencesStore::DefaultProfileDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && *xdg != '\0' && fs::path(xdg).is_absolute()) {
    return fs::path(xdg) / "quiverline";
  }
  std::string home;
  if (const char* env = std::getenv("HOME"); env != nullptr && *env != '\0') {
    home = env;
  } else {
    // getpwuid_r puts the strings that entry points to in this buffer, so pw_dir must be copied
    // into home before the block ends. If the buffer is too small the call fails and home stays
    // empty.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr) {
      home = found->pw_dir;
    }
  }
  if (home.empty()) {
    Log::Warning("No home folder is known; keeping preferences in ./quiverline");
    return fs::path("quiverline");
  }
  return fs::path(home) / ".local" / "share" / "quiverline";
}

// The members are initialised in declaration order: dir_ takes over profileDir first, and file_ is
// then built from dir_, not from the moved-from parameter. Declaring file_ before dir_ would break
// this.
PreferencesStore::PreferencesStore(fs::path profileDir, PreferencesAccess access)
    : dir_(std::move(profileDir)), file_(dir_ / kFileName), access_(access) {
  std::error_code ec;
  if (ReadOnly()) {
    Load();
    return;
  }
  fs::create_directories(dir_, ec);
  if (ec) {
    Log::Error("Cannot create the profile folder '{}' ({}); preferences will not be saved",
               dir_.string(), ec.message());
    // Nothing is loaded here, but the store stays usable. A later Save tries to create the folder
    // again through WriteFile.
    return;
  }
  Load();
}

PreferencesStore::~PreferencesStore() = default;

void PreferencesStore::RemoveUnfinishedSaves() {
  // A save killed before its rename leaves its temporary file behind; it was never the real file.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir_, ec)) {
    const std::string name = entry.path().filename().string();
    std::error_code statError;
    // symlink_status does not follow links, so a link or folder that happens to carry the prefix
    // is left alone.
    if (name.starts_with(kTempPrefix) &&
        entry.symlink_status(statError).type() == fs::file_type::regular) {
      std::error_code removeError;
      if (fs::remove(entry.path(), removeError)) {
        Log::Info("Removed the leftover of an unfinished preferences save: '{}'",
                  entry.path().string());
      }
    }
  }
}

void PreferencesStore::Load() {
  // A read-only store leaves them for the next writer.
  if (!ReadOnly()) RemoveUnfinishedSaves();

  std::string text, readError;
  const FileReadError read = ReadRegularFile(file_, kFileLimit, text, readError);
  // No warning and no values. lastWritten_ is also unset, so the first Save writes a file even
  // when the store is empty.
  if (read == FileReadError::Missing) return;  // First run.

  std::string reason;
  Values loaded;
  if (read != FileReadError::None) {
    reason = "it cannot be read (" + readError + ")";
  } else if (Parse(text, loaded, reason)) {
    // lastWritten_ is not set from the loaded text, so the first Save after a start writes the
    // file even if nothing changed.
    values_ = std::move(loaded);
    return;
  }
  // Whatever still reads correctly is kept; only the damaged keys start from their defaults.
  values_ = std::move(loaded);
  if (!values_.empty())
    reason += "; the " + std::to_string(values_.size()) + " other key(s) were kept";

  fs::path aside;
  std::string moveError;
  if (ReadOnly()) {
    Log::Warning("Preferences file '{}' is damaged: {}. Left as it is; starting from defaults",
                 file_.string(), reason);
  } else if (MoveAside(aside, moveError)) {
    Log::Warning("Preferences file '{}' is damaged: {}. Kept it as '{}'; starting from defaults",
                 file_.string(), reason, aside.string());
  } else {
    // Save checks this flag before it writes and tries the move again.
    damagedInPlace_ = true;
    Log::Warning(
        "Preferences file '{}' is damaged: {}. It could not be moved aside ({}), so it will not "
        "be saved over; starting from defaults",
        file_.string(), reason, moveError);
  }
}

// Returns true only if the whole document is sound. On false, out may still hold values: a fault
// in the syntax, version or outer shape returns before any key is read and leaves it empty, while
// damaged keys leave the good ones in it. Load keeps whatever is there.
bool PreferencesStore::Parse(const std::string& text, Values& out, std::string& reason) {
  json doc;
  std::string parseError;
  if (!ParseJsonText(text, doc, parseError)) {
    // Syntax errors, and also numbers too big for a double.
    std::string_view detail = parseError;
    // Shortens the parser's message for the log. For example, "malformed JSON: x" loses its
    // 14-character start, then the colon, then the space, leaving "x".
    if (detail.starts_with("malformed JSON")) detail.remove_prefix(14);
    if (detail.starts_with(":")) detail.remove_prefix(1);
    reason = "it is not valid JSON (" + std::string(Trimmed(detail)) + ")";
    return false;
  }
  if (!doc.is_object()) {
    reason = "the top level is not an object";
    return false;
  }
  const auto version = doc.find("version");
  if (version == doc.end()) {
    reason = "\"version\" is missing";
    return false;
  }
  if (!version->is_number_integer()) {
    reason = "\"version\" is not an integer";
    return false;
  }
  // The library stores non-negative integers as unsigned, so the number is compared in the type it
  // was parsed as. A huge or negative version therefore cannot wrap round to 1. A version written
  // as 1.0 is a float and was refused above.
  if (version->is_number_unsigned() ? version->get<std::uint64_t>() != kFormatVersion
                                    : version->get<std::int64_t>() != kFormatVersion) {
    reason = "version " + version->dump() + " is not supported (this build reads version " +
             std::to_string(kFormatVersion) + ")";
    return false;
  }
  const auto values = doc.find("values");
  if (values == doc.end()) {
    reason = "\"values\" is missing";
    return false;
  }
  if (!values->is_object()) {
    reason = "\"values\" is not an object";
    return false;
  }

  // Each key stands alone: a damaged one is reported and left out, the others are read.
  std::vector<std::string> damaged;
  for (const auto& [key, tagged] : values->items()) {
    const std::string where = "the value of key " + Quote(key);
    auto bad = [&](const std::string& why) { damaged.push_back(where + why); };
    if (!tagged.is_object() || tagged.size() != 1) {
      bad(" is not an object with exactly one of \"int\", \"float\", \"string\"");
      continue;
    }
    // The check above left exactly one member, so begin() is valid and is the tag with its value.
    const auto member = tagged.begin();
    const std::string& tag = member.key();
    const json& raw = member.value();
    if (tag == "int") {
      // This test must come before is_number_integer, which is also true for unsigned numbers.
      // 9223372036854775808 is one above the largest int64 and would turn negative if converted.
      if (raw.is_number_unsigned() &&
          raw.get<std::uint64_t>() >
              static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        bad(" is out of the 64-bit integer range");
      } else if (!raw.is_number_integer()) {
        bad(" is tagged \"int\" but holds " + raw.dump());
      } else {
        out.emplace(key, raw.get<std::int64_t>());
      }
    } else if (tag == "float") {
      if (raw.is_string()) {
        const std::string& name = raw.get_ref<const std::string&>();
        const float inf = std::numeric_limits<float>::infinity();
        if (name == "inf") {
          out.emplace(key, inf);
        } else if (name == "-inf") {
          out.emplace(key, -inf);
        } else if (name == "nan") {
          out.emplace(key, std::numeric_limits<float>::quiet_NaN());
        } else {
          bad(" is tagged \"float\" but holds " + raw.dump());
        }
      } else if (!raw.is_number()) {
        // Whole numbers pass this test too, so {"float": 1} loads as 1.0.
        bad(" is tagged \"float\" but holds " + raw.dump());
      } else if (std::fabs(raw.get<double>()) > static_cast<double>(FLT_MAX)) {
        // Checked as a double before narrowing. 1e39 is a valid double but above FLT_MAX, about
        // 3.4e38, so it is reported instead of being converted.
        bad(" is out of the float range");
      } else {
        out.emplace(key, static_cast<float>(raw.get<double>()));
      }
    } else if (tag == "string") {
      if (!raw.is_string()) {
        bad(" is tagged \"string\" but holds " + raw.dump());
      } else {
        out.emplace(key, raw.get<std::string>());
      }
    } else {
      bad(" has the unknown type " + Quote(tag));
    }
  }
  if (damaged.empty()) return true;
  // A long list of bad keys would drown the log line; the kept copy has them all.
  constexpr std::size_t kListed = 5;
  // With 7 damaged keys, the first 5 are listed and the line ends in "and 2 more damaged key(s)".
  for (std::size_t i = 0; i < damaged.size() && i < kListed; ++i)
    reason += (i == 0 ? "" : ", ") + damaged[i];
  if (damaged.size() > kListed)
    reason += " and " + std::to_string(damaged.size() - kListed) + " more damaged key(s)";
  return false;
}

bool PreferencesStore::MoveAside(fs::path& aside, std::string& error) {
  // The stamp counts whole seconds, so two files set aside in the same second would share a name.
  // The second then gets "-2", and so on up to "-1000".
  const std::string base = file_.string() + ".damaged-" + UtcStamp();
  for (int attempt = 1; attempt <= 1000; ++attempt) {
    const fs::path candidate = attempt == 1 ? base : base + "-" + std::to_string(attempt);
    const int result = platform::RenameNoReplace(file_, candidate);
    if (result == EEXIST) continue;
    // Only a taken name is worth another attempt. Any other error ends the search and leaves the
    // file where it was.
    if (result != 0) {
      error = ErrnoText(result);
      return false;
    }
    aside = candidate;
    int syncError = 0;
    platform::SyncFolder(dir_, syncError);  // Best effort: the rename already happened.
    platform::PersistStorage();
    return true;
  }
  error = "every name for the kept copy is taken";
  return false;
}

// All setters end here. The text argument is only the listener's readable form of the value; value
// is what the map keeps. The key is checked first, so a refused call changes nothing and notifies
// nobody.
bool PreferencesStore::Store(std::string_view key, Value value, PreferenceOp op, std::string text) {
  if (!IsValidUtf8(key)) {
    Log::Error("Preference key {} is not valid UTF-8; not stored", Quote(key));
    return false;
  }
  // The map's transparent comparison finds the key without building a string, so one is made only
  // for a new key. Assigning to the variant may also change the stored type.
  if (auto it = values_.find(key); it != values_.end()) {
    it->second = std::move(value);
  } else {
    values_.emplace(std::string(key), std::move(value));
  }
  // Comes after the map changes, so a listener that reads the store sees the new value.
  Notify(op, key, std::move(text));
  return true;
}

bool PreferencesStore::SetInt(std::string_view key, std::int64_t value) {
  return Store(key, value, PreferenceOp::SetInt, std::to_string(value));
}

bool PreferencesStore::SetFloat(std::string_view key, float value) {
  return Store(key, value, PreferenceOp::SetFloat, FloatText(value));
}

bool PreferencesStore::SetString(std::string_view key, std::string_view value) {
  // Store checks only the key, so the text has to be checked here. Otherwise it would surface
  // later as an encoding failure in Save.
  if (!IsValidUtf8(value)) {
    Log::Error("Text for preference key {} is not valid UTF-8; not stored", Quote(key));
    return false;
  }
  return Store(key, std::string(value), PreferenceOp::SetString, std::string(value));
}

std::int64_t PreferencesStore::GetInt(std::string_view key, std::int64_t fallback) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  // There is no conversion between types: a key stored with SetInt gives GetFloat its fallback.
  const auto* value = std::get_if<std::int64_t>(&it->second);
  return value != nullptr ? *value : fallback;
}

std::int64_t PreferencesStore::GetIntInRange(std::string_view key, std::int64_t fallback,
                                             std::int64_t min, std::int64_t max) {
  // The fallback should itself lie in the range, because a missing key returns it here and it then
  // goes through the same test. With a range of 0..10 and a fallback of 5, a stored 50 is dropped
  // and 5 returned.
  const std::int64_t value = GetInt(key, fallback);
  if (value >= min && value <= max) return value;
  Log::Warning("Preference {} in '{}' holds {}, outside {}..{}; using {}", Quote(key),
               file_.string(), value, min, max, fallback);
  // Dropping the key keeps the warning to one, since the next call finds nothing stored. The
  // listener sees this as an ordinary delete.
  DeleteKey(key);
  return fallback;
}

float PreferencesStore::GetFloat(std::string_view key, float fallback) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const auto* value = std::get_if<float>(&it->second);
  return value != nullptr ? *value : fallback;
}

std::string PreferencesStore::GetString(std::string_view key, std::string_view fallback) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::string(fallback);
  const auto* value = std::get_if<std::string>(&it->second);
  return value != nullptr ? *value : std::string(fallback);
}

bool PreferencesStore::HasKey(std::string_view key) const {
  return values_.contains(key);
}

bool PreferencesStore::DeleteKey(std::string_view key) {
  const auto it = values_.find(key);
  const bool existed = it != values_.end();
  if (existed) values_.erase(it);
  // Reported even when the key did not exist; only the return value tells the two apart.
  Notify(PreferenceOp::Delete, key, {});
  return existed;
}

void PreferencesStore::DeleteAll() {
  values_.clear();
  Notify(PreferenceOp::DeleteAll, {}, {});
}

bool PreferencesStore::Save() {
  // Must come before everything else, since the steps below may rename or write files.
  if (ReadOnly()) {
    Notify(PreferenceOp::Save, {}, "ok");
    return true;
  }
  std::string error;
  bool ok = true;
  if (damagedInPlace_) {
    fs::path aside;
    std::string moveError;
    if (MoveAside(aside, moveError)) {
      damagedInPlace_ = false;
      Log::Info("Kept the damaged preferences file as '{}'", aside.string());
    } else {
      // Skips encoding and writing but still reaches the error log and the notification at the
      // end.
      ok = false;
      error = "the damaged file there still cannot be moved aside (" + moveError +
              ") and saving would destroy it";
    }
  }

  std::string contents;
  if (ok) {
    // Starts as an explicit object: a default json value is null, and an empty store would then
    // write a "values" that Parse refuses.
    json values = json::object();
    for (const auto& [key, value] : values_) {
      if (const auto* i = std::get_if<std::int64_t>(&value)) {
        values[key] = {{"int", *i}};
      } else if (const auto* f = std::get_if<float>(&value)) {
        values[key] = {{"float", FloatToJson(*f)}};
      } else {
        values[key] = {{"string", std::get<std::string>(value)}};
      }
    }
    const json doc = {{"version", kFormatVersion}, {"values", std::move(values)}};
    try {
      // Both the map and the JSON object keep keys sorted, so equal values give equal text
      // whatever order they were set in. The comparison with lastWritten_ depends on that.
      contents = doc.dump(2) + "\n";
    } catch (const json::exception& e) {
      // Setters only accept valid UTF-8, so this means a bug; still, never write half a file.
      ok = false;
      error = std::string("the values could not be encoded (") + e.what() + ")";
    }
  }

  // A level build saves once per section with nothing new; two fsyncs each would cost more
  // than the build itself.
  if (ok && lastWritten_ && *lastWritten_ == contents) {
    Notify(PreferenceOp::Save, {}, "ok");
    return true;
  }
  if (ok) ok = WriteFile(contents, error);
  if (ok) {
    // Set only after a full success, so retrying a failed save with the same values writes again
    // instead of being skipped.
    lastWritten_ = std::move(contents);
    platform::PersistStorage();
  }
  if (!ok) Log::Error("Could not save preferences to '{}': {}", file_.string(), error);
  Notify(PreferenceOp::Save, {}, ok ? "ok" : "failed");
  return ok;
}

bool PreferencesStore::WriteFile(const std::string& contents, std::string& error) {
  // The folder may have been removed while the game ran.
  std::error_code ec;
  fs::create_directories(dir_, ec);
  if (ec) {
    error = "cannot create the folder (" + ec.message() + ")";
    return false;
  }

  // mkostemp needs the six X characters at the end and overwrites them in place, so temp then
  // holds the real name used below. Keeping it in dir_ puts it on the same file system as the
  // target, which rename requires.
  std::string temp = (dir_ / kTempPrefix).string() + "XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    error = "cannot create a temporary file in the folder (" + ErrnoText(errno) + ")";
    return false;
  }
  // Removes the temporary file and fills in the error. The cause is passed by value, so errno is
  // read before close and unlink can change it.
  auto fail = [&](int fdToClose, const char* what, int cause) {
    if (fdToClose >= 0) ::close(fdToClose);
    ::unlink(temp.c_str());
    error = std::string(what) + " (" + ErrnoText(cause) + ")";
    return false;
  };

  std::size_t written = 0;
  while (written < contents.size()) {
    // write may accept only part of the data, so the loop continues from what was taken. An
    // interrupted call wrote nothing and is simply repeated.
    const ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(fd, "writing the temporary file failed", errno);
    }
    written += static_cast<std::size_t>(n);
  }
  // The data must be on disk before the rename. Otherwise a power cut could leave the new name
  // pointing to missing contents.
  if (::fsync(fd) != 0) return fail(fd, "flushing the temporary file to disk failed", errno);
  // Passes -1 because the descriptor must not be closed a second time, even when close reports an
  // error.
  if (::close(fd) != 0) return fail(-1, "closing the temporary file failed", errno);

  if (beforeReplace_ && !beforeReplace_(fs::path(temp))) {
    return fail(-1, "the save was stopped before replacing the file", ECANCELED);
  }

  if (::rename(temp.c_str(), file_.c_str()) != 0) {
    return fail(-1, "replacing the file failed", errno);
  }
  int syncError = 0;
  if (!platform::SyncFolder(dir_, syncError)) {
    // The new file is in place but may not survive a power cut; don't claim it is saved.
    error = "the file was replaced but the folder could not be flushed to disk (" +
            ErrnoText(syncError) + ")";
    // Does not go through fail: the rename has already used up the temporary name, so there is
    // nothing to unlink.
    return false;
  }
  return true;
}

void PreferencesStore::SetListener(WriteListener listener) {
  listener_ = std::move(listener);
}

void PreferencesStore::SetBeforeReplaceHook(BeforeReplaceHook hook) {
  beforeReplace_ = std::move(hook);
}

void PreferencesStore::Notify(PreferenceOp op, std::string_view key, std::string value) {
  if (!listener_) return;
  // A copy, so that the listener may replace itself while it runs.
  const WriteListener listener = listener_;
  listener(PreferenceWrite{op, std::string(key), std::move(value)});
}

}  // namespace ql
