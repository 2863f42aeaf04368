// SkinController: hides the hero's look when the debug switch "player" is off (for clean
// captures of the level alone). Only a development build reads the switch.
#pragma once

#include <vector>

#include "engine/core/world.h"
#include "engine/prefs/preferences_service.h"
#include "engine/render/renderer.h"
#include "game/runtime/constants.h"
#include "game/runtime/development_mode.h"

namespace ql {

class SkinController : public Component {
 public:
  std::vector<Ref<Renderer>> m_Renderers;

  void Awake() override {
    m_Renderers.clear();
    for (Renderer* renderer : Object().GetAllInChildren<Renderer>(true))
      m_Renderers.emplace_back(renderer);
  }
  void Start() override {
    if (!DevelopmentMode::IsOn(GetWorld())) return;
    auto* prefs = GetWorld().Service<PreferencesService>();
    const auto shown =
        prefs ? prefs->Store().GetInt(GameConstants::PREF_DEBUG_TOGGLE_PLAYER, 1) : 1;
    if (shown == 1) return;
    for (const Ref<Renderer>& renderer : m_Renderers)
      if (Renderer* live = renderer.Get()) live->SetEnabled(false);
  }

  static void DeclareFields(FieldList<SkinController>&) {}
};

}  // namespace ql
