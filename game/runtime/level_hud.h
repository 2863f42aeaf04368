// LevelHud: marks a canvas of the level's heads-up display (level bar, zoning bar, settings
// gear). Screens that lie over the level (the end screens, the checkpoint panel, pop-ups)
// cover the HUD with Cover(*this) and lift it with Uncover(*this); while anything covers it,
// every HUD canvas of that world fades out over kFadeSeconds of real time and takes no
// input, and it fades back once the last cover is lifted. A cover whose coverer is destroyed
// (its scene unloaded) lifts itself, so a screen that forgets to uncover cannot hide the
// next level's HUD.
// Cost: each HUD canvas checks the short list of covers once a frame.
#pragma once

#include <vector>

#include "engine/core/world.h"

namespace ql {

class FadeGroup;

class LevelHud : public Component {
 public:
  static constexpr float kFadeSeconds = 0.2f;

  // Covering twice with the same coverer counts once; uncovering what is not covered by it
  // does nothing.
  static void Cover(const Component& by);
  static void Uncover(const Component& by);
  static bool IsCovered(const World& world);

  void Awake() override;
  void Update() override;

 private:
  Ref<FadeGroup> group_;
  static inline std::vector<Ref<Component>> covers_;
};

}  // namespace ql
