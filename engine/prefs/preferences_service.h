// Makes the player's preferences store reachable from components through the world:
//   world.Service<PreferencesService>()->Store().SetInt(...)
#pragma once

#include <filesystem>

#include "engine/core/world.h"
#include "engine/prefs/preferences.h"

namespace ql {

class PreferencesService : public WorldService {
 public:
  explicit PreferencesService(std::filesystem::path profileDir,
                              PreferencesAccess access = PreferencesAccess::ReadWrite)
      : store_(std::move(profileDir), access) {}
  PreferencesStore& Store() { return store_; }

 private:
  PreferencesStore store_;
};

}  // namespace ql
