// Writes the trace as JSON lines: {"frame", "time", "real", "kind", "data"}, one per record,
// flushed per line so a crash loses nothing already recorded. Times are the world clock's
// (game time and unscaled time), so a headless run's trace is reproducible.
#pragma once

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace ql {
class World;

class TraceFile {
 public:
  TraceFile() = default;
  ~TraceFile();
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  // Opens the file and becomes the trace sink; false (with an error logged) if it can't.
  bool Open(const std::string& path, const World& world);
  void Write(std::string_view kind, const nlohmann::json& data);

 private:
  std::FILE* file_ = nullptr;
  const World* world_ = nullptr;
  int logListener_ = 0;
};

}  // namespace ql
