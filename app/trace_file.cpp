/*
 * Sends trace records and log messages above or below Info level to one file. Open installs a
 * trace sink and a log listener, and both lead to Write; the destructor undoes this.
 */
#include "app/trace_file.h"

#include "engine/core/log.h"
#include "engine/core/output_file.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"

namespace ql {

// The sink and the listener go before the file closes, so no record can reach a closed file.
TraceFile::~TraceFile() {
  if (!file_) return;
  Trace::SetSink(nullptr);
  Log::RemoveListener(logListener_);
  std::fclose(file_);
}

bool TraceFile::Open(const std::string& path, const World& world) {
  std::string error;
  file_ = OpenOutputFile(path, OutputMode::Truncate, error);
  if (!file_) {
    Log::Error("Cannot write the trace file {}: {}", path, error);
    return false;
  }
  // Only borrowed: the world must outlive this object.
  world_ = &world;
  Trace::SetSink([this](std::string_view kind, const nlohmann::json& data) { Write(kind, data); });
  logListener_ = Log::AddListener([](const LogRecord& record) {
    if (record.level == LogLevel::Info) return;
    Trace::Record(LogLevelName(record.level), {{"message", record.message}});
  });
  return true;
}

void TraceFile::Write(std::string_view kind, const nlohmann::json& data) {
  const Clock& clock = world_->Time();
  nlohmann::ordered_json line = {{"frame", clock.FrameCount()},
                                 {"time", clock.Time()},
                                 {"real", clock.UnscaledTime()},
                                 {"kind", kind},
                                 {"data", data}};
  // Invalid UTF-8 is replaced; by default dump would throw.
  const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::fputs(text.c_str(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
}

}  // namespace ql
