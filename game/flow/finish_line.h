// FinishLine: the target at the end of the path (the hero slows from 60 units and stops
// at 30, and being static he runs on through it). When it first becomes the look-at
// target its gate opens and its portal shows; it bursts confetti when the level is won.
// It listens to the persistent controller's level completion only while its scene lives.
#pragma once

#include "engine/core/world.h"
#include "engine/render/particle_system.h"
#include "game/flow/i_target.h"

namespace ql {

class Door;
class GameController;

class FinishLine : public Component, public ITarget {
 public:
  Ref<ParticleSystem> m_WavePortalBlue;
  Ref<Door> m_Door;
  bool m_IsTargetable = true;
  Vec3 finishLinePosition{0};

  bool IsTargetable() const override { return m_IsTargetable; }
  Vec3 Position() const override;
  bool IsVisibilityCheckRequired() const override { return false; }
  Vec3 VisibilityCheckPosition() const override;
  float MinDistanceFromTarget() const override { return 30; }
  float StoppingDistanceFromTarget() const override { return 60; }
  bool IsStatic() const override { return true; }
  void OnTargeted() override;
  void WhileMinDistanceReached() override {}
  void OnGameCompleted(bool _IsSuccess);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  static void DeclareFields(FieldList<FinishLine>& f) {
    f.Add("m_WavePortalBlue", &FinishLine::m_WavePortalBlue);
  }

 private:
  void Unsubscribe();
  Ref<GameController> subscribedTo_;
};

}  // namespace ql
