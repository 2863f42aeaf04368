#include "app/autoplayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/screen_buttons.h"
#include "engine/core/trace.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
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
// How far to either side of an arrow's line a hostage must stay for the shot to be taken.
constexpr float kArrowClearance = 1.5f;
constexpr float kArrowRadius = 0.35f;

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
}

AutoPlayer::~AutoPlayer() {
  world_.sceneLoaded.Remove(sceneKey_);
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
  const auto button = FindVisibleButton(world_, {"CONTINUE", "TRY AGAIN"});
  if (!button) return false;
  Tap(*button);
  nextButtonLook_ = now + 1;  // the screen it closes takes a moment to go
  return true;
}

void AutoPlayer::OnFrameBegin(World& world) {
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
    if (!b || !b->IsTargetable()) continue;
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
  if (!bot || !bot->IsTargetable()) return false;
  const SceneObject* headBone = bot->Head();
  const SceneObject* hipBone = bot->GetHip();
  if (!headBone || !hipBone) return false;
  const Vec3 hip = hipBone->GetTransform().Position();
  const Vec3 neck = headBone->GetTransform().Position();
  const float scale = std::max(0.5f, glm::distance(hip, neck) / 5.2f);
  const Vec3 head = neck + kUp * (kHeadCentreAbove * scale);
  const Vec3 chest = hip + (neck - hip) * kChestFraction;
  // A sure hand goes for the head; an unsure one more often for the larger body.
  const bool headFirst = random_.Value() < Lerp(0.35f, 0.9f, settings_.skill);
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
    // A chain hangs right beside its hostage: only the arrow's own width must clear her.
    if (Sight(bow, chain, chain.GetTransform().TransformPoint(collider->Centre()), aim,
              kArrowRadius))
      return true;
  }
  return false;
}

bool AutoPlayer::Sight(const Bow& bow, const SceneObject& target, const Vec3& point, Aim& aim,
                       float clearance) {
  const Camera* camera = Camera::Main(world_);
  PhysicsWorld* physics = world_.Service<PhysicsWorld>();
  if (!camera || !physics) return false;
  const Vec3 onScreen = camera->WorldToScreenPoint(point, input_.ScreenSize());
  if (onScreen.z <= camera->NearClip()) return false;
  // An unsure hand strays up to this many pixels from where it meant to touch.
  const float stray = Lerp(40.0f, 0.0f, settings_.skill);
  Vec2 screen(onScreen.x, onScreen.y);
  if (stray > 0) {
    const float angle = random_.Range(0.0f, 6.2831853f);
    const float radius = stray * std::sqrt(random_.Value());
    screen += Vec2(std::cos(angle), std::sin(angle)) * radius;
  }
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
  const Vec3 way = under->point - from;
  const float length = glm::length(way);
  if (length > 1) {
    // The arrow is not a line: look along its middle and along four lines around it.
    const Vec3 along = way / length;
    const Vec3 side = glm::normalize(std::abs(along.y) < 0.9f ? glm::cross(along, kUp)
                                                              : glm::cross(along, kRight));
    const Vec3 up = glm::cross(side, along);
    const Vec3 offsets[] = {Vec3(0), side, -side, up, -up};
    for (const Vec3& offset : offsets) {
      // Arrows fly through trigger volumes: look past them.
      const auto first = physics->Raycast(from + offset * clearance, along, length - 0.5f,
                                          bow.raycastLayers, TriggerHits::Ignore);
      if (first && first->object && IsHostageBody(*first->object)) return false;
    }
  }
  aim.screen = screen;
  aim.world = under->point;
  aim.under = Describe(under->object);
  return true;
}

}  // namespace ql
