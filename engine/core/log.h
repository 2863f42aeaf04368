// The engine log: info, warning and error lines on stderr through spdlog, plus listeners
// (the trace writer, a capture for tests) that see every record. Logging is synchronous
// and cheap enough for warnings; it is not meant for per-frame chatter.
#pragma once

#include <spdlog/fmt/fmt.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ql {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);

struct LogRecord {
  LogLevel level;
  std::string message;
};

class Log {
 public:
  using Listener = std::function<void(const LogRecord&)>;

  static void Write(LogLevel level, std::string_view message);

  template <class... Args>
  static void Info(fmt::format_string<Args...> format, Args&&... args) {
    Write(LogLevel::Info, fmt::format(format, std::forward<Args>(args)...));
  }
  template <class... Args>
  static void Warning(fmt::format_string<Args...> format, Args&&... args) {
    Write(LogLevel::Warning, fmt::format(format, std::forward<Args>(args)...));
  }
  template <class... Args>
  static void Error(fmt::format_string<Args...> format, Args&&... args) {
    Write(LogLevel::Error, fmt::format(format, std::forward<Args>(args)...));
  }

  // Listeners are called in the order added, on the thread that logs.
  static int AddListener(Listener listener);
  static void RemoveListener(int id);

  // Console output below this level is dropped (listeners still see everything).
  static void SetConsoleLevel(LogLevel level);
};

// Records every log line written while it lives. Tests read it.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogRecord>& Records() const { return records_; }
  // Number of records of this level whose message contains the text.
  int Count(LogLevel level, std::string_view text = {}) const;
  bool Contains(LogLevel level, std::string_view text) const { return Count(level, text) > 0; }
  void Clear() { records_.clear(); }

 private:
  std::vector<LogRecord> records_;
  int listener_ = 0;
};

}  // namespace ql
