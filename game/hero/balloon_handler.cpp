/*
 * Ties a balloon to the first body part its arrow hits and pulls that part upward. Start
 * subscribes to the arrow found among the parents; an accepted hit stores the part in hitPart,
 * which both blocks further hits and switches on the lift in FixedUpdate.
 */
#include "game/hero/balloon_handler.h"

#include "engine/anim/animation_state_machine.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/rigid_body.h"
#include "engine/puppet/puppet.h"
#include "engine/tween/tween_system.h"
#include "game/enemies/bot.h"
#include "game/hero/arrow.h"

namespace ql {

void BalloonHandler::Start() {
  arrow = Object().GetInParents<Arrow>();
  arrowRB = Object().GetInParents<RigidBody>();
  if (Arrow* a = arrow.Get()) a->OnArrowHitEventAction.Add(this, &BalloonHandler::OnArrowHit);
}

void BalloonHandler::OnDestroy() {
  if (Arrow* a = arrow.Get()) a->OnArrowHitEventAction.Remove(this, &BalloonHandler::OnArrowHit);
}

void BalloonHandler::OnArrowHit(SceneObject& part) {
  if (!part.HasTag("Puppet") || hitPart) return;
  RigidBody* body = part.Get<RigidBody>();
  RigidBody* balloon = balloonRB.Get();
  // Checked before hitPart is set, so a part without a rigid body leaves the balloon free for a
  // later hit.
  if (!body || !balloon) return;
  hitPart = body;
  // Compared for equality, so a count of 1 leaves the bot animated and a count of 3 doesn't repeat
  // the change.
  if (Bot* bot = part.GetInParents<Bot>(); bot && bot->GetCurrentArrowHitCount() == kLimpOnArrow) {
    if (AnimationStateMachine* animator = bot->GetAnimator()) animator->SetEnabled(false);
    if (Puppet* puppet = bot->GetPuppet()) puppet->SetLife(PuppetLife::Dead);
  }
  balloon->Object().AddComponent<HingeJoint>().SetConnectedBody(body);
  if (SceneObject* chain = balloonChainObject.Get()) chain->SetActive(true);
  if (SceneObject* inflate = balloonToInflate.Get()) {
    Transform& t = inflate->GetTransform();
    const Vec3 rest = t.LocalPosition();
    // Starts 100 units below its rest place and rises back while growing: a rest height of 5
    // starts at -95.
    t.SetLocalPosition(rest - Vec3(0, kInflateDrop, 0));
    if (TweenSystem* tweens = GetWorld().Service<TweenSystem>()) {
      tweens->MoveLocal(t, rest, kInflateSeconds);
      tweens->Scale(t, kInflatedScale, kInflateSeconds);
    } else {
      t.SetLocalPosition(rest);
      t.SetLocalScale(kInflatedScale);
    }
  }
  Ref<SceneObject> display = balloonDisplayObject;
  // Captures a Ref rather than a pointer, so a display destroyed during the delay is simply
  // skipped.
  CallAfter(kHideDisplayAfter, [display] {
    if (SceneObject* shown = display.Get()) shown->SetActive(false);
  });
}

void BalloonHandler::FixedUpdate() {
  if (!hitPart) return;
  // The push acts on the balloon; the hinge carries it over to the part.
  if (RigidBody* balloon = balloonRB.Get()) balloon->AddForce(Vec3(0, kLift, 0), ForceMode::VelocityChange);
}

}  // namespace ql
