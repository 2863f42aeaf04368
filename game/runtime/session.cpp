/*
 * Keeps one surviving Session across scene loads and stores values of any type by string key in a
 * map shared by the class.
 */
#include "game/runtime/session.h"

#include "game/runtime/event_manager.h"

namespace ql {

void Session::Awake() {
  GetWorld().KeepAcrossLoads(Object());
  if (Session* live = _instance.Get(); live && live != this) {
    GetWorld().Destroy(Object());
    return;
  }
  _instance = this;
  // The map is static and outlives an instance, so a new survivor empties it; a losing duplicate
  // has already returned.
  db.clear();
}

void Session::addToSession(const std::string& key, std::any data) {
  db[key] = std::move(data);
}

std::any Session::getFromSession(const std::string& key, std::any defaultVal) const {
  auto it = db.find(key);
  return it == db.end() ? defaultVal : it->second;
}

void Session::dump() const {
  for (const auto& [key, value] : db) Log::Info("{}--->{}", key, DescribePayload(value));
}

}  // namespace ql
