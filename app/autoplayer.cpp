#include "app/autoplayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/advert_panels.h"
#include "app/screen_buttons.h"
#include "engine/core/trace.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_rect.h"
#include "game/enemies/bot.h"
#include "game/enemies/hostage.h"
#include "game/flow/game_controller.h"
#include "game/hero/bow.h"
#include "game/runtime/event_manager.h"
#include "game/runtime/events.h"

namespace ql {
namespace {
constexpr double kStartAfter = 1.0;  // seconds after the game scene appears
// Bots farther than this from the hero are left for later, as a person would.
constexpr float kShootingRange = 190;
// Where on a figure a shot goes, as a fraction of the way from the hips to the head bone.
constexpr float kChestFraction = 0.45f;
constexpr float kHeadCentreAbove = 1.2f;  // the head's middle above its bone, for an 18-unit bot
// The interface component that shows a special-event offer, and how often to look at it.
constexpr std::string_view kOfferPopUp = "SpecialEventPopUp";
constexpr double kOfferPatience = 1.0;
// How far beyond the arrow's line a hostage's body must stay for the shot to be taken: the
// arrow's own half width plus the sway of a begging or cheering figure between the look and
// the arrow's arrival.
constexpr float kArrowClearance = 1.2f;
// An arrow that breaks a chain flies on: beyond this much past the chain it has left the
// chain's own hostage behind, and without anything solid in its way it is gone after kFarFlight.
constexpr float kPastTheChain = 8;
constexpr float kFarFlight = 600;
// A held hostage begs with her arms up by her holder's head, and they swing.
constexpr float kHeldClearance = 2.0f;
// A chain hangs right beside its hostage, who is tied and keeps still: only the arrow's width.
constexpr float kChainClearance = 0.45f;

float Lerp(float a, float b, float t) {
  return a + (b - a) * t;
}

std::string Describe(const SceneObject* object) {
  if (!object) return "nothing";
  return object->Tag() + ":" + object->Name();
}

bool IsHostageBody(const SceneObject& object) {
  if (object.HasTag("HostageChain")) return false;
  return object.HasTag("HostagePuppet") || object.GetInParents<Hostage>() != nullptr;
}

// Whether the segment a-b passes within margin of a box (centre, rotation, half extents):
// the segment, taken into the box's frame, is clipped against the grown box's slabs.
bool SegmentMeetsBox(const Vec3& a, const Vec3& b, const Vec3& centre, const Quat& rotation,
                     const Vec3& half, float margin) {
  const Quat inverse = glm::inverse(rotation);
  const Vec3 p = inverse * (a - centre);
  const Vec3 d = inverse * (b - a);
  float enter = 0, leave = 1;
  for (int axis = 0; axis < 3; ++axis) {
    const float reach = half[axis] + margin;
    if (std::abs(d[axis]) < 1e-6f) {
      if (std::abs(p[axis]) > reach) return false;
      continue;
    }
    float t0 = (-reach - p[axis]) / d[axis];
    float t1 = (reach - p[axis]) / d[axis];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }
  return true;
}

// The closest distance between the segments p0-p1 and q0-q1.
float SegmentDistance(const Vec3& p0, const Vec3& p1, const Vec3& q0, const Vec3& q1) {
  const Vec3 d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
  const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
  float s = 0, t = 0;
  if (a < 1e-9f && e < 1e-9f) return glm::length(r);
  if (a < 1e-9f) {
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    const float c = glm::dot(d1, r);
    if (e < 1e-9f) {
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      const float b = glm::dot(d1, d2), denominator = a * e - b * b;
      s = denominator > 1e-9f ? std::clamp((b * f - c * e) / denominator, 0.0f, 1.0f) : 0.0f;
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  return glm::length((p0 + d1 * s) - (q0 + d2 * t));
}

// Whether the segment a-b passes within margin of a body part's collider.
bool SegmentMeetsCollider(const Vec3& a, const Vec3& b, const Collider& collider, float margin) {
  const Transform& t = collider.GetTransform();
  const Vec3 scale = glm::abs(t.LossyScale());
  const Quat rotation = t.Rotation();
  const Vec3 centre = t.Position() + rotation * (collider.Centre() * t.LossyScale());
  if (const auto* box = dynamic_cast<const BoxCollider*>(&collider))
    return SegmentMeetsBox(a, b, centre, rotation, box->Size() * scale * 0.5f, margin);
  if (const auto* ball = dynamic_cast<const SphereCollider*>(&collider)) {
    const float radius = ball->Radius() * std::max(scale.x, std::max(scale.y, scale.z));
    return SegmentDistance(a, b, centre, centre) <= radius + margin;
  }
  if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&collider)) {
    const int along = static_cast<int>(capsule->Axis());
    const float radius =
        capsule->Radius() * std::max(scale[(along + 1) % 3], scale[(along + 2) % 3]);
    Vec3 axis(0);
    axis[along] = std::max(0.0f, capsule->Height() * scale[along] * 0.5f - radius);
    const Vec3 tip = rotation * axis;
    return SegmentDistance(a, b, centre - tip, centre + tip) <= radius + margin;
  }
  return false;
}

// A bot still standing. One already struck down may stay targetable for a moment (a holder's
// lethal hit leaves it recorded as Hit while it dies), but another arrow at it only flies on
// past it, by the hostage it just let go.
bool IsWorthShooting(const Bot& bot) {
  return bot.IsTargetable() && bot.GetDeathType() == DeathType::NONE;
}

// The death type a killed bot reports, by name.
std::string DeathTypeOf(const SceneObject& object) {
  const Bot* bot = object.Get<Bot>();
  return bot ? EnumName(bot->GetDeathType()) : "NONE";
}
}  // namespace

std::string FormatLevelReport(const AutoPlayLevelReport& r) {
  char head[160];
  std::snprintf(head, sizeof head, "level %d: %s in %.2f s, %d shots, %d hits, kills", r.level,
                r.won ? "won" : "lost", r.gameTime, r.shots, r.hits);
  std::string line = head;
  if (r.killsByDeathType.empty()) line += " none";
  for (const auto& [kind, count] : r.killsByDeathType) {
    line += " " + kind + " " + std::to_string(count);
  }
  return line;
}

AutoPlayer::AutoPlayer(World& world, InputService& input, AutoPlayerSettings settings)
    : world_(world), input_(input), settings_(settings), random_(settings.seed) {
  settings_.skill = std::clamp(settings_.skill, 0.0f, 1.0f);
  sceneKey_ = world.sceneLoaded.Add([this](int index) { OnSceneLoaded(index); });
  inputKey_ = input_.beforeDelivery.Add([this](World& w) { LookAndTap(w); });
}

AutoPlayer::~AutoPlayer() {
  world_.sceneLoaded.Remove(sceneKey_);
  input_.beforeDelivery.Remove(inputKey_);
  if (GameController* controller = controller_.Get())
    controller->OnGameCompleted.Remove(completedKey_);
}

void AutoPlayer::OnSceneLoaded(int index) {
  inGame_ = index == 1;
  started_ = false;
  ended_ = false;
  lastTarget_ = nullptr;
  bow_ = nullptr;
  if (!inGame_) return;
  sceneStart_ = world_.Time().UnscaledTime();
  sceneGameStart_ = world_.Time().Time();
  report_ = {};
  GameController* controller = GameController::Instance();
  if (controller && controller_.Get() != controller) {
    controller_ = controller;
    completedKey_ =
        controller->OnGameCompleted.Add([this](bool success) { OnGameCompleted(success); });
  }
  if (SceneObject* player = world_.FindWithTag("Player")) bow_ = player->Get<Bow>();
  // Offers appear as a pop-up of the level's interface; find them once, by what they are.
  offers_.clear();
  for (const Component* c : world_.FindAll<Component>(true)) {
    if (c->Type().name == kOfferPopUp) offers_.emplace_back(&c->Object());
  }
  if (Bow* bow = bow_.Get()) {
    bow->OnBowStateChanged.Add([this](BowState, BowState next) {
      if (next == BowState::Fired && !ended_) ++report_.shots;
    });
  }
  // This scene's bus goes with the scene, and these listeners with it.
  EventManager::StartListening(Events::OnArrowHitPuppet, [this](const EventPayload&) {
    if (!ended_) ++report_.hits;
  });
  // A level can end without the controller hearing of it (a hostage's death), so the bus
  // ends it too; whichever comes first counts.
  EventManager::StartListening(Events::OnGameOver, [this](const EventPayload& data) {
    const bool* won = std::any_cast<bool>(&data);
    OnGameCompleted(won && *won);
  });
  // Hostages announce themselves on their first frame, held ones when their holder spawns
  // them: the ones whose bodies every shot must miss.
  hostages_.clear();
  EventManager::StartListening(Events::OnHostageInstantiated, [this](const EventPayload& data) {
    Component* const* hostage = std::any_cast<Component*>(&data);
    if (Hostage* h = hostage && *hostage ? dynamic_cast<Hostage*>(*hostage) : nullptr)
      hostages_.push_back({h, {}});
  });
  EventManager::StartListening(Events::OnBotDead, [this](const EventPayload& data) {
    if (ended_) return;
    const SceneObject* const* bot = std::any_cast<SceneObject*>(&data);
    ++report_.killsByDeathType[bot && *bot ? DeathTypeOf(**bot) : "NONE"];
  });
}

void AutoPlayer::OnGameCompleted(bool success) {
  if (!inGame_ || ended_) return;
  ended_ = true;
  report_.won = success;
  report_.gameTime = world_.Time().Time() - sceneGameStart_;
  ++levelsEnded_;
  if (Trace::Enabled()) Trace::Record("autoplay_level", {{"line", FormatLevelReport(report_)}});
  if (onLevelEnded) onLevelEnded(report_);
}

float AutoPlayer::ReactionTime() {
  const float base = Lerp(1.0f, 0.2f, settings_.skill);
  return base * random_.Range(0.8f, 1.2f);
}

void AutoPlayer::Tap(Vec2 point) {
  const std::int64_t contact = nextContact_++;
  // Down and up together: the input service delivers the rise a frame later.
  input_.InjectDown(InputSource::Script, contact, point);
  input_.InjectUp(InputSource::Script, contact, point);
}

void AutoPlayer::TapToStart() {
  const Vec2 size = input_.ScreenSize();
  // The middle of the screen, or lower down when the interface covers it.
  for (float y : {0.5f, 0.4f, 0.3f, 0.6f, 0.2f}) {
    const Vec2 point(size.x * 0.5f, size.y * y);
    if (input_.isOverInterface && input_.isOverInterface(point)) continue;
    Tap(point);
    return;
  }
}

bool AutoPlayer::PressButtonThatLeadsOn() {
  const double now = world_.Time().UnscaledTime();
  if (now < nextButtonLook_) return false;
  nextButtonLook_ = now + 0.25;
  const auto button = FindVisibleButton(world_, {"CONTINUE", "TRY AGAIN", kAdvertCloseLabel});
  if (!button) return false;
  Tap(*button);
  nextButtonLook_ = now + 1;  // the screen it closes takes a moment to go
  return true;
}

void AutoPlayer::LookAndTap(World& world) {
  if (!inGame_) return;
  if (started_ && PressButtonThatLeadsOn()) return;
  if (ended_) return;
  const double now = world.Time().UnscaledTime();
  if (!started_) {
    if (now - sceneStart_ < kStartAfter) return;
    // The controller has settled this scene's level number by now (it is told of the load
    // after this player).
    if (const GameController* controller = controller_.Get())
      report_.level = controller->CurrentLevelNumber();
    TapToStart();
    started_ = true;
    nextActionAt_ = now + ReactionTime();
    return;
  }
  if (TakeOffer()) return;
  if (Bow* bow = bow_.Get()) PlayFrame(*bow);
}

bool AutoPlayer::TakeOffer() {
  const double now = world_.Time().UnscaledTime();
  if (offers_.empty() || now < nextOfferTapAt_) return false;
  for (const Ref<SceneObject>& each : offers_) {
    const SceneObject* popUp = each.Get();
    if (!popUp || !popUp->ActiveInHierarchy()) continue;
    // The offer's button (the rewarded video that grants the arrow).
    const UiButton* button = popUp->GetInChildren<UiButton>();
    if (!button || !button->IsInteractable()) continue;
    const UiRect* rect = button->Object().Get<UiRect>();
    if (!rect) continue;
    const auto corners = rect->ScreenCorners();
    const Vec2 centre = (corners[0] + corners[2]) * 0.5f;
    Tap(centre);
    if (Trace::Enabled())
      Trace::Record("autoplay_offer",
                    {{"screen", {centre.x, centre.y}}, {"button", button->Object().Name()}});
    nextOfferTapAt_ = now + kOfferPatience;
    return true;
  }
  return false;
}

void AutoPlayer::PlayFrame(Bow& bow) {
  const double now = world_.Time().UnscaledTime();
  if (bow.IsGameOver() || bow.GetBowState() != BowState::ReadyToFire || now < nextActionAt_) return;
  Aim aim;
  if (!ChooseAim(bow, aim)) return;
  if (aim.key != lastTarget_) {
    // A new target: the time to notice it and move the finger there.
    lastTarget_ = aim.key;
    nextActionAt_ = now + ReactionTime();
    return;
  }
  Tap(aim.screen);
  if (Trace::Enabled()) {
    Trace::Record("autoplay_shot", {{"screen", {aim.screen.x, aim.screen.y}},
                                    {"aim", {aim.world.x, aim.world.y, aim.world.z}},
                                    {"part", aim.part},
                                    {"target", aim.target},
                                    {"under", aim.under}});
  }
  nextActionAt_ = now + Lerp(0.6f, 0.05f, settings_.skill) * random_.Range(0.8f, 1.2f);
}

bool AutoPlayer::ChooseAim(const Bow& bow, Aim& aim) {
  GameController* controller = GameController::Instance();
  if (!controller) return false;
  const Vec3 hero = bow.GetTransform().Position();
  auto inRange = [&](const SceneObject& o) {
    Vec3 d = o.GetTransform().Position() - hero;
    d.y = 0;
    return glm::length(d) <= kShootingRange;
  };
  if (const auto* faced = dynamic_cast<const Component*>(controller->LookAtTarget())) {
    const SceneObject& object = faced->Object();
    if (inRange(object)) {
      if (object.Get<Bot>() && AimAtBot(bow, object, aim)) return true;
      if (object.Get<Hostage>() && AimAtChain(bow, object, aim)) return true;
    }
  }
  // Otherwise the nearest living bot in sight.
  const SceneObject* best = nullptr;
  float bestDistance = kShootingRange;
  for (const Ref<SceneObject>& each : controller->activeBots) {
    const SceneObject* bot = each.Get();
    const Bot* b = bot ? bot->Get<Bot>() : nullptr;
    if (!b || !IsWorthShooting(*b)) continue;
    const float d = glm::distance(b->Position(), hero);
    if (d < bestDistance) {
      bestDistance = d;
      best = bot;
    }
  }
  return best && AimAtBot(bow, *best, aim);
}

bool AutoPlayer::AimAtBot(const Bow& bow, const SceneObject& object, Aim& aim) {
  const Bot* bot = object.Get<Bot>();
  if (!bot || !IsWorthShooting(*bot)) return false;
  const SceneObject* headBone = bot->Head();
  const SceneObject* hipBone = bot->GetHip();
  if (!headBone || !hipBone) return false;
  const Vec3 hip = hipBone->GetTransform().Position();
  const Vec3 neck = headBone->GetTransform().Position();
  const float scale = std::max(0.5f, glm::distance(hip, neck) / 5.2f);
  const Vec3 head = neck + kUp * (kHeadCentreAbove * scale);
  const Vec3 chest = hip + (neck - hip) * kChestFraction;
  // A sure hand goes for the head; an unsure one more often for the larger body. A bot that
  // holds a hostage grips her at its chest: only its head is worth the risk.
  const bool holding = bot->HeldHostage() != nullptr;
  const bool headFirst = holding || random_.Value() < Lerp(0.35f, 0.9f, settings_.skill);
  aim.key = &object;
  aim.target = object.Name();
  // When the first choice is covered (a hostage held in front), the other part, then the
  // edges of the head, as a person would look for a clear spot.
  const Vec3 side =
      glm::normalize(glm::cross(kUp, head - bow.GetTransform().Position() + Vec3(0, 0, 1e-4f)));
  const float edge = 0.55f * scale;
  const std::pair<const char*, Vec3> spots[] = {
      {headFirst ? "head" : "body", headFirst ? head : chest},
      {headFirst ? "body" : "head", headFirst ? chest : head},
      {"head", head + kUp * edge},
      {"head", head + side * edge},
      {"head", head - side * edge},
      {"head", head + kUp * (1.6f * edge)},
      {"head", head + kUp * (2.0f * edge)},
      {"head", head + (kUp + side) * edge},
      {"head", head + (kUp - side) * edge}};
  for (const auto& [part, point] : spots) {
    if (holding && std::string_view(part) == "body") continue;
    aim.part = part;
    if (Sight(bow, object, point, aim, kArrowClearance)) return true;
  }
  return false;
}

bool AutoPlayer::AimAtChain(const Bow& bow, const SceneObject& hostage, Aim& aim) {
  for (const Transform* child : hostage.GetTransform().Children()) {
    const SceneObject& chain = child->Object();
    if (!chain.HasTag("HostageChain") || !chain.ActiveInHierarchy()) continue;
    const Collider* collider = chain.Get<Collider>();
    if (!collider || !collider->IsLive()) continue;
    aim.key = &chain;
    aim.target = hostage.Name();
    aim.part = "chain";
    if (Sight(bow, chain, chain.GetTransform().TransformPoint(collider->Centre()), aim,
              kChainClearance, true))
      return true;
  }
  return false;
}

bool AutoPlayer::LineOfFireMeetsHostage(const Vec3& from, const Vec3& to, float margin) {
  for (KnownHostage& known : hostages_) {
    const Hostage* hostage = known.hostage.Get();
    if (!hostage) continue;
    // Its body is built by then (the ragdoll's parts come on its first frame).
    if (known.body.empty()) {
      for (Collider* c : hostage->Object().GetAllInChildren<Collider>())
        if (c->Object().HasTag("HostagePuppet")) known.body.emplace_back(c);
    }
    const float keepOff =
        hostage->state == Hostage::State::Held ? std::max(margin, kHeldClearance) : margin;
    for (const Ref<Collider>& part : known.body) {
      const Collider* collider = part.Get();
      // A suspended part (far in the fog) stands where it is, and an arrow wakes it on the way.
      const bool standing =
          collider && (collider->InSimulation() || (collider->IsLive() && collider->IsSuspended()));
      if (standing && SegmentMeetsCollider(from, to, *collider, keepOff)) return true;
    }
  }
  return false;
}

bool AutoPlayer::Sight(const Bow& bow, const SceneObject& target, const Vec3& point, Aim& aim,
                       float clearance, bool fliesOn) {
  const Camera* camera = Camera::Main(world_);
  PhysicsWorld* physics = world_.Service<PhysicsWorld>();
  if (!camera || !physics) return false;
  const Vec3 onScreen = camera->WorldToScreenPoint(point, input_.ScreenSize());
  if (onScreen.z <= camera->NearClip()) return false;
  const Vec2 screen(onScreen.x, onScreen.y);
  const Vec2 size = input_.ScreenSize();
  if (screen.x < 0 || screen.y < 0 || screen.x > size.x || screen.y > size.y) return false;
  if (input_.isOverInterface && input_.isOverInterface(screen)) return false;
  // What the finger would point at, and whether the arrow's way there crosses a hostage.
  const Ray ray = camera->ScreenPointToRay(screen, size);
  const auto under = physics->Raycast(ray.origin, ray.direction, kUnlimited, bow.raycastLayers);
  if (!under || !under->object || IsHostageBody(*under->object)) return false;
  // Only what it means to hit: not a ramp or a crate in front of it.
  const Transform& hit = under->object->GetTransform();
  if (under->object != &target && !hit.IsChildOf(target.GetTransform())) return false;
  const SceneObject* nocked = bow.DisplayArrow();
  const Vec3 from = nocked ? nocked->GetTransform().Position() : bow.GetTransform().Position();
  if (LineOfFireMeetsHostage(from, under->point, clearance)) return false;
  if (fliesOn) {
    // A chain does not stop the arrow: it flies on until it meets something solid, and past
    // the chain's own hostage its way must be as clear as any other.
    const Vec3 along = glm::normalize(under->point - from + Vec3(0, 0, 1e-6f));
    const Vec3 pastHer = under->point + along * kPastTheChain;
    if (LineOfFireMeetsHostage(under->point, pastHer, clearance)) return false;
    const auto stop =
        physics->Raycast(pastHer, along, kUnlimited, bow.raycastLayers, TriggerHits::Ignore);
    if (stop && stop->object && IsHostageBody(*stop->object)) return false;
    const Vec3 end = stop ? stop->point : pastHer + along * kFarFlight;
    if (LineOfFireMeetsHostage(pastHer, end, kArrowClearance)) return false;
  }
  // An unsure hand strays up to this many pixels from where it meant to touch, and sees only
  // afterwards where its arrow went.
  const float stray = Lerp(40.0f, 0.0f, settings_.skill);
  aim.screen = screen;
  if (stray > 0) {
    const float angle = random_.Range(0.0f, 6.2831853f);
    const float radius = stray * std::sqrt(random_.Value());
    aim.screen += Vec2(std::cos(angle), std::sin(angle)) * radius;
  }
  aim.world = under->point;
  aim.under = Describe(under->object);
  return true;
}

}  // namespace ql
