// GiantBotHitWithFrost (a giant's HitWithFrostArrow): a giant takes three frost arrows. The
// first chills it (an icy first slot, stiffer muscles, a shove) and it walks on at once; the
// second freezes it stiff for five seconds, after which it thaws and the count starts over;
// a third while frozen breaks it. A chill is never undone: the next frost arrow freezes.
#pragma once

#include <memory>
#include <vector>

#include "game/enemies/i_bot_state.h"

namespace ql {

class Material;

class GiantBotHitWithFrost : public IBotState {
 public:
  static constexpr float FROST_TIME = 5.0f;

  explicit GiantBotHitWithFrost(Bot& owner);
  void OnStateEnter() override;
  void OnStateReEnter() override;
  void OnUpdate(float deltaTime) override;
  void OnStateExit() override;

  int CurrentArrowCount() const { return currentArrowCount; }
  bool IsFrostOn() const { return isFrostOn; }

 private:
  void React();
  void Chill();
  void Freeze();
  void Break();

  std::vector<std::shared_ptr<Material>> defaultMaterials;
  int currentArrowCount = 0;
  bool isFrostOn = false;
};

}  // namespace ql
