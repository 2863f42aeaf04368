#include "game/enemies/states/bot_kill.h"

#include "engine/anim/animation_state_machine.h"
#include "engine/physics/rigid_body.h"
#include "engine/puppet/puppet.h"
#include "game/enemies/bot.h"

namespace ql {

void BotKill::OnStateEnter() {
  killingRB = bot.GetLastHitPartRB();
  bot.UpdateAnimationTrigger("Idle");
  arrowType = bot.GetLastHitArrowType();
  if (AnimationStateMachine* a = animator.Get()) a->SetEnabled(false);
  IsBotDead = false;
  Puppet* p = puppet.Get();
  if (!p) {
    IsBotDead = true;  // nothing to wait for
    return;
  }
  p->onDeathFinished.Add([this] { IsBotDead = true; });
  // A ragdoll that already finished dying (the kill entered again, say by a later volley
  // arrow) will not notify again: waiting for it would leave the bot dying for good.
  if (p->Life() == PuppetLife::Dead && !p->IsDying()) IsBotDead = true;
  p->SetPinWeight(0);
  p->SetLife(PuppetLife::Dead);
}

Vec3 BotKill::FinalThrow(const RigidBody& part, const Vec3& b, Arrow::Type arrow) {
  const std::string& name = part.Object().Name();
  if (Bot::IsBodyPart(name, "Head")) {
    const int r = bot.GetWorld().Rng().Range(0, 10);
    if (r < 6 || arrow == Arrow::Type::Explosive) return (b + Vec3(0, 0.5f, 0)) * 300.0f;
    return b * 10.0f;
  }
  const bool core = Bot::IsBodyPart(name, "Spine1") || Bot::IsBodyPart(name, "Hips");
  const float k = core ? 300.0f : 200.0f;
  return (b + Vec3(0, 0.5f, 0)) * k;
}

void BotKill::OnFixedUpdate() {
  if (!IsBotDead) return;
  if (RigidBody* part = killingRB.Get()) {
    part->AddForce(FinalThrow(*part, bot.GetBumpDirection(), arrowType), ForceMode::VelocityChange);
  }
  bot.ChangeState(BotState::Dead);
}

}  // namespace ql
