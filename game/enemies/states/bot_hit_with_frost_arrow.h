// BotHitWithFrostArrow (HitWithFrostArrow): frozen stiff and blue for five seconds, then it
// walks (whatever it did before). A second frost arrow while frozen breaks it: it is
// reported dead at once, a shattered-ice figure takes its place and the bot is removed.
#pragma once

#include <memory>
#include <vector>

#include "game/enemies/i_bot_state.h"

namespace ql {

class Material;

class BotHitWithFrostArrow : public IBotState {
 public:
  static constexpr float FROST_TIME = 5.0f;

  explicit BotHitWithFrostArrow(Bot& owner);
  void OnStateEnter() override;
  void OnStateReEnter() override;
  void OnUpdate(float deltaTime) override;
  void OnStateExit() override;

 private:
  void SetBodiesKinematic(bool kinematic);
  void Break();

  std::vector<std::shared_ptr<Material>> defaultMaterials;
};

}  // namespace ql
