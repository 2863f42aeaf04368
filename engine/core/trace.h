// The trace: one record per notable event (scene loads, warnings and errors, and whatever
// later modules report: bus events, analytics, preferences writes, sounds...). The engine and
// the game only call Record; the program installs the sink that writes JSON lines with the
// frame and times. Without a sink a record costs one branch.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string_view>

namespace ql {

class Trace {
 public:
  using Sink = std::function<void(std::string_view kind, const nlohmann::json& data)>;

  static bool Enabled() { return static_cast<bool>(SinkRef()); }
  static void Record(std::string_view kind, const nlohmann::json& data = nlohmann::json::object()) {
    if (const Sink& sink = SinkRef()) sink(kind, data);
  }
  static void SetSink(Sink sink) { SinkRef() = std::move(sink); }

 private:
  static Sink& SinkRef() {
    static Sink sink;
    return sink;
  }
};

}  // namespace ql
