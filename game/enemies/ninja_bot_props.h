// NinjaBotProps: the shield a ninja bot carries (on the prop object whose collider is tagged
// "Shield"). Arrows strike it before they reach the bot: the first one sticks, the following
// ones glance off, and the MAX_ARROWS_TO_BREAK_SHIELD-th breaks it; an explosive arrow
// bursts it at once. Breaking off leaves broken pieces, knocks the ninja back (PropDestroyed)
// and takes the arrows it held with it. The shield also drops when its bot dies or is
// broken out of its frost.
//
// Costs: nothing per frame; a hit is a counter, two material writes and, on a break, one
// template copy.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/world.h"
#include "game/enemies/bot.h"
#include "game/hero/arrow.h"
#include "game/runtime/event_manager.h"

namespace ql {

class Material;
class MeshRenderer;

class NinjaBotProps : public Component {
 public:
  // ---- authored ----
  Ref<Bot> bot;
  int MAX_ARROWS_TO_BREAK_SHIELD = 3;
  // Put into the prop renderer's slots 0 and 3 when an arrow strikes: the shield shows its
  // dents from the first hit on.
  std::shared_ptr<Material> channel0Material;
  std::shared_ptr<Material> channel3Material;
  // Broken pieces left where the shield broke (gone 10 s later).
  Ref<SceneObject> brokenShield;
  // Placed where a non-frost arrow sticks.
  Ref<SceneObject> impactParticle;

  bool IsShieldDetached() const { return isShieldDetached; }
  int ArrowInShield() const { return arrowInShield; }

  // Called by an arrow entering a collider tagged "Shield" with the arrow's position. True:
  // the shield holds the arrow; false: the arrow is not held (it glanced off, or it broke
  // the shield).
  bool HandleSwordHit(const Vec3& impactPosition, Arrow& arrow);
  // Breaks the shield off its bot; a living bot is knocked back (PropDestroyed).
  void DetatchShield();

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  static void DeclareFields(FieldList<NinjaBotProps>& f);

 private:
  bool HandleDetatchLogic(const Vec3& impactPosition, Arrow& arrow);
  // Breaks the shield off; knockBack: the bot lives on and reels from the loss.
  void Detach(bool knockBack);
  void OnBotStateChange(BotState from, BotState to);
  void OnBotDyingBecaseOfFrostBreak(const EventPayload& data);
  void MarkStruck();

  bool isShieldDetached = false;
  Ref<MeshRenderer> meshRenderer;
  // With the flight each struck in: the pool may have sent one off again since.
  struct StruckArrow {
    Ref<Arrow> arrow;
    std::uint32_t flight = 0;
  };
  std::vector<StruckArrow> arrows;
  std::mutex syncLock;
  int arrowInShield = 0;
  // The bot whose state callback this prop joined, so that it can leave it again.
  Ref<Bot> subscribedBot;
};

}  // namespace ql
