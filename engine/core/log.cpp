/*
 * Sends each message to a colored stderr logger and then to the registered listeners. One
 * process-wide state holds the logger, the listener list and the id counter; its mutex guards the
 * last two. LogCapture is such a listener for exactly its own lifetime.
 */
#include "engine/core/log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <mutex>

namespace ql {
namespace {

struct LogState {
  std::mutex mutex;
  std::vector<std::pair<int, Log::Listener>> listeners;
  int nextId = 1;
  std::shared_ptr<spdlog::logger> console;

  LogState() {
    console = spdlog::stderr_color_mt("quiverline");
    console->set_pattern("[%l] %v");
  }
};

LogState& State() {
  // Built on first use, so logging also works during the static initialization of other files.
  static LogState state;
  return state;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return spdlog::level::info;
    case LogLevel::Warning:
      return spdlog::level::warn;
    case LogLevel::Error:
      return spdlog::level::err;
  }
  return spdlog::level::info;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "info";
}

void Log::Write(LogLevel level, std::string_view message) {
  LogState& state = State();
  // Passed as an argument, not as the format, so braces in the message are printed as they are.
  state.console->log(ToSpd(level), "{}", message);
  // Copy so that a listener may add or remove listeners while it runs.
  std::vector<std::pair<int, Listener>> listeners;
  {
    // Held only for the copy: the mutex is not recursive, and a listener that adds or removes
    // listeners locks it again. Such changes take effect from the next record.
    std::lock_guard lock(state.mutex);
    listeners = state.listeners;
  }
  LogRecord record{level, std::string(message)};
  for (auto& [id, listener] : listeners) listener(record);
}

int Log::AddListener(Listener listener) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  int id = state.nextId++;
  state.listeners.emplace_back(id, std::move(listener));
  return id;
}

void Log::RemoveListener(int id) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  std::erase_if(state.listeners, [id](const auto& entry) { return entry.first == id; });
}

void Log::SetConsoleLevel(LogLevel level) {
  State().console->set_level(ToSpd(level));
}

LogCapture::LogCapture() {
  listener_ = Log::AddListener([this](const LogRecord& record) { records_.push_back(record); });
}

LogCapture::~LogCapture() {
  Log::RemoveListener(listener_);
}

int LogCapture::Count(LogLevel level, std::string_view text) const {
  return static_cast<int>(std::count_if(records_.begin(), records_.end(), [&](const LogRecord& r) {
    // An empty text is found in every message, so the default argument counts by level alone.
    return r.level == level && r.message.find(text) != std::string::npos;
  }));
}

}  // namespace ql
