/*
 * Keeps one shared list of covering components, from which each HUD component works out every
 * frame whether to step its fade group towards hidden or shown.
 */
#include "game/runtime/level_hud.h"

#include <algorithm>

#include "engine/ui/fade_group.h"

namespace ql {

void LevelHud::Cover(const Component& by) {
  std::erase_if(covers_, [](const Ref<Component>& c) { return c.IsEmpty(); });
  const bool already = std::any_of(covers_.begin(), covers_.end(), [&by](const Ref<Component>& c) { return c.Get() == &by; });
  if (!already) covers_.emplace_back(const_cast<Component*>(&by));
}

void LevelHud::Uncover(const Component& by) {
  std::erase_if(covers_, [&by](const Ref<Component>& c) { return c.IsEmpty() || c.Get() == &by; });
}

// The list is shared between worlds, so a cover counts only in its coverer's own world.
bool LevelHud::IsCovered(const World& world) {
  return std::any_of(covers_.begin(), covers_.end(), [&world](const Ref<Component>& c) {
    const Component* coverer = c.Get();
    return coverer && &coverer->GetWorld() == &world;
  });
}

void LevelHud::Awake() {
  FadeGroup* group = Get<FadeGroup>();
  group_ = group ? group : &Object().AddComponent<FadeGroup>();
}

void LevelHud::Update() {
  FadeGroup* group = group_.Get();
  if (!group) return;
  const bool covered = IsCovered(GetWorld());
  const float target = covered ? 0.0f : 1.0f;
  const float step = GetWorld().Time().UnscaledDeltaTime() / kFadeSeconds;
  // With kFadeSeconds at 0.2, a frame of 0.05 s moves alpha by 0.25; min and max stop it exactly
  // at the target.
  group->alpha = group->alpha < target ? std::min(target, group->alpha + step) : std::max(target, group->alpha - step);
  group->interactable = !covered;
  group->blocksInput = !covered;
}

}  // namespace ql
