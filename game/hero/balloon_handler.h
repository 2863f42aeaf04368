// BalloonHandler: a balloon carried by an arrow. When the arrow hits a bot's body part the
// balloon ties itself there (a hinge), inflates in 1 s and lifts the part every physics
// step; a bot's second arrow turns it limp, so the balloon carries it off.
#pragma once

#include "engine/core/world.h"

namespace ql {

class Arrow;
class RigidBody;

class BalloonHandler : public Component {
 public:
  static constexpr float kLift = 2.2f;  // velocity change upward per physics step
  static constexpr float kInflateSeconds = 1;
  static constexpr float kInflateDrop = 100;
  static constexpr Vec3 kInflatedScale{15, 15, 15};
  static constexpr float kHideDisplayAfter = 0.1f;
  static constexpr int kLimpOnArrow = 2;

  // Authored
  Ref<SceneObject> balloonChainObject;
  Ref<SceneObject> balloonDisplayObject;
  Ref<SceneObject> balloonToInflate;
  Ref<RigidBody> balloonRB;

  RigidBody* HitPart() const { return hitPart.Get(); }

  void Start() override;
  void OnDestroy() override;
  void FixedUpdate() override;

  static void DeclareFields(FieldList<BalloonHandler>& f) {
    f.Add("balloonChainObject", &BalloonHandler::balloonChainObject)
        .Add("balloonDisplayObject", &BalloonHandler::balloonDisplayObject)
        .Add("balloonToInflate", &BalloonHandler::balloonToInflate)
        .Add("balloonRB", &BalloonHandler::balloonRB);
  }

 private:
  void OnArrowHit(SceneObject& part);

  Ref<Arrow> arrow;
  Ref<RigidBody> hitPart;
  Ref<RigidBody> arrowRB;
};

}  // namespace ql
