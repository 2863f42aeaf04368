// BowChar: the simpler bow a character can carry instead of Bow. It polls the pointer each
// frame, aims at the camera ray's first hit (a miss fires nothing), turns the body, and
// 0.4 s later launches a fresh copy of its arrow template from the nocked arrow; no pools,
// no haptics, no combo, no state callback. Its cycle: Fired (punching pose, the woosh at
// 0.3 s, the release effect at 0.5 s) → 0.3 s → Loading → 0.2 s → ReadyToFire.
#pragma once

#include "engine/core/world.h"
#include "engine/physics/layers.h"
#include "game/hero/bow_state.h"
#include "game/runtime/event_manager.h"

namespace ql {

class AnimationStateMachine;
class AudioSource;

class BowChar : public Component {
 public:
  // Authored
  Ref<SceneObject> man;
  Ref<SceneObject> bow;
  Ref<SceneObject> displayArrow;
  Ref<SceneObject> arrow;  // the arrow template
  LayerMask raycastLayers = kDefaultRaycastLayers;
  float arrowReleaseVelocity = 10;
  Ref<SceneObject> releaseParticle;
  Ref<AudioSource> wooshAudio;

  BowState GetBowState() const { return bowState; }
  bool IsGameOver() const { return isGameOver; }
  void ChangeState(BowState next);
  // The tap at a screen point, as the per-frame poll hands it over.
  void HandleTap(Vec2 screenPoint);

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  static void DeclareFields(FieldList<BowChar>& f);

 private:
  void OnGameOver(const EventPayload& data);
  void SetNockedVisible(bool visible);
  Routine LaunchAfter(float seconds, Vec3 target);
  Routine WooshAfter(float seconds);
  Routine ReleaseEffectAfter(float seconds);
  Routine StateAfter(float seconds, BowState next);

  Ref<SceneObject> player;
  Ref<AnimationStateMachine> bodyAnimator;
  Ref<AnimationStateMachine> bowAnimator;
  BowState bowState = BowState::Fired;
  bool lastRunState = false;
  bool isGameOver = false;
};

}  // namespace ql
