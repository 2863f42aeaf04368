// Bow: the player's firing. A finger down while the bow is ReadyToFire becomes a ray from the
// main camera; its first hit is the target point (refined to a bot's body part behind a
// target board), and arrows of the current type, taken from that type's pool, are launched
// from the nocked arrow straight at it. Each shot runs a fixed cycle, Fired → 0.3 s →
// Loading → 0.1 s → ReadyToFire, that drives the body's and the bow's animations, the
// release effect and the release sound (of which only the first tenth of a second plays).
//
// Costs: per tap up to three ray casts; per shot one or three pool takes, one look-at tween
// and two short routines. Per frame one audio query while the release sound plays.
#pragma once

#include "engine/core/callback_list.h"
#include "engine/core/world.h"
#include "engine/physics/layers.h"
#include "engine/tween/tween.h"
#include "game/hero/arrow.h"
#include "game/hero/bow_state.h"
#include "game/runtime/event_manager.h"

namespace ql {

class AnimationStateMachine;
class ArrowManager;
class AudioSource;
struct Finger;

class Bow : public Component {
 public:
  // Authored
  Ref<SceneObject> man;  // the archer's body; its parent turns toward each shot
  LayerMask raycastLayers = kDefaultRaycastLayers;
  float arrowReleaseVelocity = 10;  // world units per second
  Ref<AudioSource> wooshAudio;
  LayerMask targetBoardLayer = 0;
  LayerMask puppetLayer = 0;

  // Invoked (previous, next) before the state changes.
  CallbackList<BowState, BowState> OnBowStateChanged;

  BowState GetBowState() const { return bowState; }
  bool IsGameOver() const { return isGameOver; }
  void ChangeState(BowState next);

  // Where a tap at this screen point would aim: the camera ray's first hit on raycastLayers
  // (refined through a target board), or the world origin when it hits nothing.
  Vec3 TargetPointFor(Vec2 screenPoint) const;
  // The whole tap: ignored unless ReadyToFire, not over the interface and not game over.
  void HandleTap(Vec2 screenPoint, bool overInterface);
  // Launches the current type's arrows from start toward target, as a tap does.
  void Shoot(const Vec3& start, const Vec3& target);

  SceneObject* DisplayArrow() const { return displayArrow.Get(); }
  Arrow::Type CurrentArrowType() const;

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  static void DeclareFields(FieldList<Bow>& f);

 private:
  void TakeArrowSet();
  void OnArrowSwitched();
  void OnFingerDown(const Finger& finger);
  void OnGameOver(const EventPayload& data);
  void StartBreathing();
  Arrow* TakeArrow();
  void SingleShot(const Vec3& start, const Vec3& target);
  void ComboShot(const Vec3& start, const Vec3& target);
  void TurnBodyToward(const Vec3& target);
  void Launch(Arrow& arrow, const Vec3& target);
  // The cycle's delays: routines on the bow's object, in game time, never cancelled.
  Routine BodyReleaseAfter(float seconds);
  Routine StateAfter(float seconds, BowState next);

  Ref<SceneObject> player;
  Ref<AnimationStateMachine> bodyAnimator;
  Ref<AnimationStateMachine> bowAnimator;
  Ref<ArrowManager> arrowManager;
  Ref<Arrow> arrow;
  Ref<SceneObject> displayArrow;
  Ref<SceneObject> releaseParticle;
  Ref<SceneObject> bow;
  BowState bowState = BowState::Fired;
  Sequence breathingSequence;
  bool isGameOver = false;
  CallbackKey fingerKey_;
};

}  // namespace ql
