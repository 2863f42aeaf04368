// Session: a persistent key-value store for one run (not saved). HalvikSession: a persistent
// singleton with no behaviour of its own.
#pragma once

#include <any>
#include <map>
#include <string>

#include "game/runtime/singleton.h"

namespace ql {

class Session : public Component {
 public:
  static Session* Instance() { return _instance.Get(); }
  void Awake() override;
  void addToSession(const std::string& key, std::any data);
  std::any getFromSession(const std::string& key, std::any defaultVal) const;
  void dump() const;

 private:
  static inline Ref<Session> _instance;
  static inline std::map<std::string, std::any> db;
};

class HalvikSession : public SingletonInstance<HalvikSession> {};

}  // namespace ql
