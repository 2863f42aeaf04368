#include "game/enemies/ninja_bot_props.h"

#include "engine/core/trace.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/progression/particle_manager.h"
#include "game/progression/sound_manager.h"
#include "game/runtime/events.h"

namespace ql {

namespace {
// Broken pieces stay this long.
constexpr float kBrokenShieldLifetime = 10;
// A layer nothing aims at or stands on: the shield is gone for arrows and probes at once.
constexpr int kDetachedLayer = 1;
// How the first arrow sits in the shield, about the prop's own axes.
const Vec3 kStuckArrowEuler(0, -75, 0);

void Sound(Audios sound) {
  if (SoundManager* sounds = SoundManager::Instance()) sounds->PlayAudio(sound);
}

void Effect(Particles particle, const Vec3& at) {
  if (ParticleManager* effects = ParticleManager::Instance()) effects->PlayParticle(particle, at);
}
}  // namespace

void NinjaBotProps::DeclareFields(FieldList<NinjaBotProps>& f) {
  f.Add("bot", &NinjaBotProps::bot)
      .Add("MAX_ARROWS_TO_BREAK_SHIELD", &NinjaBotProps::MAX_ARROWS_TO_BREAK_SHIELD)
      .Range(1, 1000)
      .Add("channel0Material", &NinjaBotProps::channel0Material)
      .Add("channel3Material", &NinjaBotProps::channel3Material)
      .Add("brokenShield", &NinjaBotProps::brokenShield)
      .Add("impactParticle", &NinjaBotProps::impactParticle);
}

void NinjaBotProps::Start() {
  arrows.clear();
  meshRenderer = Object().Get<MeshRenderer>();
  if (Bot* carrier = bot.Get()) {
    carrier->onBotStateChange.Add(this, &NinjaBotProps::OnBotStateChange);
    subscribedBot = carrier;
  }
}

void NinjaBotProps::OnEnable() {
  EventManager::StartListening(Events::OnBotDyingBecaseOfFrostBreak, this,
                               &NinjaBotProps::OnBotDyingBecaseOfFrostBreak);
}

void NinjaBotProps::OnDisable() {
  EventManager::StopListening(Events::OnBotDyingBecaseOfFrostBreak, this,
                              &NinjaBotProps::OnBotDyingBecaseOfFrostBreak);
}

void NinjaBotProps::OnDestroy() {
  if (Bot* carrier = subscribedBot.Get())
    carrier->onBotStateChange.Remove(this, &NinjaBotProps::OnBotStateChange);
  subscribedBot.Reset();
}

bool NinjaBotProps::HandleSwordHit(const Vec3& impactPosition, Arrow& arrow) {
  bool held = false;
  if (arrow.ArrowType() == Arrow::Type::Combo1) {
    // A volley's arrows arrive together: count and decide under the lock.
    std::lock_guard<std::mutex> hold(syncLock);
    if (isShieldDetached) return false;
    ++arrowInShield;
    held = HandleDetatchLogic(impactPosition, arrow);
    if (held) arrows.push_back({&arrow, arrow.Flight()});
  } else if (arrow.ArrowType() == Arrow::Type::Explosive) {
    // A broken shield bursts no more: nothing to show for it.
    if (isShieldDetached) return false;
    ++arrowInShield;
    if (Trace::Enabled())
      Trace::Record("shield_hit", {{"arrow", EnumName(arrow.ArrowType())}, {"count", arrowInShield}});
    Sound(Audios::Explosion);
    Effect(Particles::ExplosiveArrowHit, GetTransform().Position());
    // The arrow itself is not held: it flies on and bursts on whatever stands behind.
    DetatchShield();
    return false;
  } else {
    arrows.push_back({&arrow, arrow.Flight()});
    ++arrowInShield;
    held = HandleDetatchLogic(impactPosition, arrow);
  }
  if (Trace::Enabled()) {
    Trace::Record("shield_hit",
                  {{"arrow", EnumName(arrow.ArrowType())}, {"count", arrowInShield}, {"held", held}});
  }
  return held;
}

void NinjaBotProps::MarkStruck() {
  MeshRenderer* renderer = meshRenderer.Get();
  if (!renderer) return;
  std::vector<std::shared_ptr<Material>> slots = renderer->SharedMaterials();
  // The shield is authored with four slots; one with fewer still takes the marks.
  if (slots.size() < 4) slots.resize(4, slots.empty() ? nullptr : slots.front());
  if (channel0Material) slots[0] = channel0Material;
  if (channel3Material) slots[3] = channel3Material;
  renderer->SetSharedMaterials(std::move(slots));
}

bool NinjaBotProps::HandleDetatchLogic(const Vec3& impactPosition, Arrow& arrow) {
  MarkStruck();
  if (!isShieldDetached && arrowInShield >= MAX_ARROWS_TO_BREAK_SHIELD) {
    DetatchShield();
    return false;
  }
  if (arrowInShield != 1) return false;  // only the first arrow sticks
  if (RigidBody* body = arrow.Body()) body->SetKinematic(true);
  Transform& t = arrow.GetTransform();
  t.SetParent(&GetTransform());
  t.SetLocalEulerAngles(kStuckArrowEuler);
  if (arrow.ArrowType() == Arrow::Type::Frost) {
    Effect(Particles::FrostArrowHitShield, impactPosition);
  } else if (const SceneObject* effect = impactParticle.Get()) {
    GetWorld().Instantiate(*effect, impactPosition, effect->GetTransform().Rotation());
  }
  return true;
}

void NinjaBotProps::DetatchShield() {
  const Bot* carrier = bot.Get();
  Detach(carrier && carrier->GetBotState() != BotState::Dead);
}

void NinjaBotProps::Detach(bool knockBack) {
  if (isShieldDetached) return;
  isShieldDetached = true;
  Transform& t = GetTransform();
  t.SetParent(nullptr);
  Object().SetLayer(kDetachedLayer);
  if (const SceneObject* pieces = brokenShield.Get()) {
    SceneObject& copy = GetWorld().Instantiate(*pieces, t.Position(), t.Rotation());
    GetWorld().Destroy(copy, kBrokenShieldLifetime);
  }
  Bot* carrier = bot.Get();
  if (Trace::Enabled()) {
    Trace::Record("shield_break", {{"bot", carrier ? carrier->Object().Name() : std::string()},
                                   {"arrows", arrowInShield}});
  }
  if (carrier && knockBack) {
    if (SceneObject* spine = carrier->GetSpine()) carrier->SetLastHitRB(spine->Get<RigidBody>());
    carrier->ChangeState(BotState::PropDestroyed);
  }
  EventManager::TriggerEvent(Events::OnShieldDestroyed);
  // Copied first: an arrow handed back may be the one whose hit is being resolved.
  const std::vector<StruckArrow> struck = std::move(arrows);
  arrows.clear();
  for (const StruckArrow& entry : struck) {
    Arrow* arrow = entry.arrow.Get();
    if (arrow && arrow->Flight() == entry.flight && arrow->Object().ActiveSelf())
      arrow->HandleDestroy();
  }
  GetWorld().Destroy(Object());
}

// A dying bot only drops its shield: a dead bot asked for a state would switch its ragdoll
// off and stand the corpse back up in its last animated pose, and a bot broken out of its
// frost is gone this frame anyway.
void NinjaBotProps::OnBotStateChange(BotState /*from*/, BotState to) {
  if (to == BotState::Dead && !isShieldDetached) Detach(false);
}

void NinjaBotProps::OnBotDyingBecaseOfFrostBreak(const EventPayload& data) {
  if (isShieldDetached) return;
  const SceneObject* dying = PayloadObject<Bot>(data, Events::OnBotDyingBecaseOfFrostBreak);
  const Bot* carrier = bot.Get();
  if (carrier && dying == &carrier->Object()) Detach(false);
}

}  // namespace ql
