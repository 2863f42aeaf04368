#include "app/level_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/sphere_collider.h"
#include "engine/spline/spline_path.h"
#include "game/enemies/bot.h"
#include "game/flow/game_controller.h"
#include "game/flow/water.h"
#include "game/hero/hero.h"

namespace ql {
namespace {

constexpr int kHeroLayer = 14;
// Scenery and props live on the default layer; characters and the hero are kept out of the
// ground and support rays so that a bot standing on the path never counts as ground.
constexpr LayerMask kSceneryLayers = LayerBit(0);

constexpr float kSampleSpacing = 3;      // path units between two ground and slope samples
constexpr float kGroundProbeAbove = 3;   // the ground ray starts this far above the path
constexpr float kGroundTolerance = 1.5;  // the path may pass this far above or into a deck
constexpr float kMaxSlope = 0.5f;        // rise per unit run the hero walks up (27 degrees)
constexpr float kWaterDepth = 15;        // the water stands this far below the lowest point
constexpr float kWaterTolerance = 0.5f;
constexpr float kSupportTolerance = 1;  // a piece resting within this of a surface rests on it
// The hero's body as the sight ray meets it (his collider: 7 x 18 x 7 on his feet).
constexpr float kHeroHalfWidth = 3.5f;
constexpr float kHeroHeight = 18;
// The sight ray ends at the hero's feet, so from a bot at his own height it skims the deck
// he stands on; a hit this close to his body is that deck, not something in between.
constexpr float kSkimAllowance = 1.5f;

struct Bounds {
  Vec3 lo{std::numeric_limits<float>::max()};
  Vec3 hi{std::numeric_limits<float>::lowest()};
  void Add(const Vec3& p) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  bool Empty() const { return lo.x > hi.x; }
};

// World bounds of a box or (scaled, possibly ellipsoid) sphere collider.
Bounds WorldBounds(const Collider& collider) {
  Bounds b;
  const Mat4& m = collider.Object().GetTransform().LocalToWorld();
  if (const auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
    const Vec3 half = box->Size() * 0.5f;
    for (int corner = 0; corner < 8; ++corner) {
      const Vec3 local =
          box->Centre() + Vec3((corner & 1) ? half.x : -half.x, (corner & 2) ? half.y : -half.y,
                               (corner & 4) ? half.z : -half.z);
      b.Add(Vec3(m * Vec4(local, 1)));
    }
  } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(&collider)) {
    const Vec3 centre(m * Vec4(sphere->Centre(), 1));
    Vec3 half;
    for (int k = 0; k < 3; ++k)
      half[k] = sphere->Radius() * glm::length(Vec3(m[0][k], m[1][k], m[2][k]));
    b.Add(centre - half);
    b.Add(centre + half);
  } else {
    b.Add(collider.Object().GetTransform().Position());
  }
  return b;
}

bool UnderProps(const SceneObject& object) {
  for (const Transform* t = object.GetTransform().Parent(); t; t = t->Parent()) {
    if (t->Object().Name() == "Props") return true;
  }
  return false;
}

// Distance along a ray (unit direction) at which it enters an axis-aligned box; none when
// it misses.
std::optional<float> RayEntersBox(const Vec3& origin, const Vec3& dir, const Vec3& lo,
                                  const Vec3& hi) {
  float enter = 0, leave = std::numeric_limits<float>::max();
  for (int k = 0; k < 3; ++k) {
    if (std::abs(dir[k]) < 1e-9f) {
      if (origin[k] < lo[k] || origin[k] > hi[k]) return std::nullopt;
      continue;
    }
    float a = (lo[k] - origin[k]) / dir[k], b = (hi[k] - origin[k]) / dir[k];
    if (a > b) std::swap(a, b);
    enter = std::max(enter, a);
    leave = std::min(leave, b);
    if (enter > leave) return std::nullopt;
  }
  return enter;
}

float Horizontal(Vec3 a, Vec3 b) {
  a.y = b.y = 0;
  return glm::distance(a, b);
}

std::string Where(const Vec3& p) {
  char text[64];
  std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f)", p.x, p.y, p.z);
  return text;
}

// "section (local x, y, z)" of the section whose length holds the point, for a designer to
// find it in the section's own file.
std::string SectionPlace(const GameController& controller, const Vec3& p) {
  for (std::size_t i = 0;
       i < controller.sectionObjects.size() && i < controller.builtSections.size(); ++i) {
    const SceneObject* section = controller.sectionObjects[i].Get();
    const auto& variant = controller.builtSections[i].sectionVariant;
    if (!section || !variant) continue;
    const Vec3 local = p - section->GetTransform().Position();
    if (std::abs(local.z) <= variant->bounds.z / 2 + 1e-3f)
      return section->Name() + " " + Where(local);
  }
  return "path";
}

struct PathSamples {
  std::vector<Vec3> points;
  std::vector<double> fractions;
};

PathSamples SamplePath(SplinePath& spline) {
  spline.SetUniformSampling(true);  // as the hero runs it
  spline.Rebuild();
  PathSamples s;
  const double length = spline.Length();
  const int count = std::max(2, static_cast<int>(std::ceil(length / kSampleSpacing)) + 1);
  for (int i = 0; i < count; ++i) {
    const double f = static_cast<double>(i) / (count - 1);
    s.fractions.push_back(f);
    s.points.push_back(spline.Evaluate(f));
  }
  return s;
}

void CheckGround(PhysicsWorld& physics, const GameController& controller, const PathSamples& path,
                 std::vector<LevelFault>& out) {
  // Report each stretch of bad ground once, at its start.
  std::string open;
  for (const Vec3& p : path.points) {
    const auto hit = physics.Raycast(p + Vec3(0, kGroundProbeAbove, 0), Vec3(0, -1, 0),
                                     kGroundProbeAbove + kGroundTolerance + 3, kSceneryLayers,
                                     TriggerHits::Ignore);
    std::string fault;
    if (!hit) {
      fault = "the path runs over open water";
    } else if (hit->object->Tag() != "Surface") {
      fault = "the path runs through " + hit->object->Name() + " (" + hit->object->Tag() + ")";
    } else if (std::abs(hit->point.y - p.y) > kGroundTolerance) {
      char text[96];
      std::snprintf(text, sizeof text, "the path runs %.1f units %s its ground",
                    std::abs(hit->point.y - p.y), hit->point.y < p.y ? "above" : "below");
      fault = text;
    }
    if (!fault.empty() && fault != open)
      out.push_back({"ground", SectionPlace(controller, p), p, fault});
    open = fault;
  }
}

void CheckSlope(const GameController& controller, const PathSamples& path,
                std::vector<LevelFault>& out) {
  for (std::size_t i = 1; i < path.points.size(); ++i) {
    const Vec3 a = path.points[i - 1], b = path.points[i];
    const float rise = std::abs(b.y - a.y);
    const float run = Horizontal(a, b);
    if (rise > 0.05f && rise > kMaxSlope * run) {
      char text[96];
      std::snprintf(text, sizeof text, "the path %s %.1f units over %.1f",
                    b.y > a.y ? "climbs" : "drops", rise, run);
      out.push_back({"slope", SectionPlace(controller, a), a, text});
    }
  }
}

void CheckWater(float waterY, const PathSamples& path, const std::vector<Vec3>& points,
                std::vector<LevelFault>& out) {
  float lowest = std::numeric_limits<float>::max();
  Vec3 at{0};
  auto consider = [&](const Vec3& p) {
    if (p.y < lowest) {
      lowest = p.y;
      at = p;
    }
  };
  for (const Vec3& p : path.points) consider(p);
  for (const Vec3& p : points) consider(p);
  if (points.empty() && path.points.empty()) return;
  const float depth = lowest - waterY;
  if (std::abs(depth - kWaterDepth) > kWaterTolerance) {
    char text[96];
    std::snprintf(text, sizeof text,
                  "the water lies %.1f units below the lowest path point, not %.0f", depth,
                  kWaterDepth);
    out.push_back({"water", "water", at, text});
  }
}

void CheckAnchoring(PhysicsWorld& physics, GameController& controller, float waterY,
                    std::vector<LevelFault>& out) {
  for (const Ref<SceneObject>& ref : controller.sectionObjects) {
    SceneObject* section = ref.Get();
    if (!section) continue;
    for (Collider* collider : section->GetAllInChildren<Collider>()) {
      SceneObject& object = collider->Object();
      if (collider->IsTrigger()) continue;
      if (object.Tag() != "Wall" && !UnderProps(object)) continue;
      const Bounds b = WorldBounds(*collider);
      if (b.Empty() || b.lo.y <= waterY) continue;  // stands in the water
      // Look for a support just under its bottom, leaving itself out of the ray.
      const int layer = object.Layer();
      object.SetLayer(kIgnoreRaycastLayer);
      const float inside = std::min(1.0f, (b.hi.y - b.lo.y) / 2);
      const Vec3 from((b.lo.x + b.hi.x) / 2, b.lo.y + inside, (b.lo.z + b.hi.z) / 2);
      const auto hit = physics.Raycast(from, Vec3(0, -1, 0), inside + kSupportTolerance,
                                       kSceneryLayers, TriggerHits::Ignore);
      object.SetLayer(layer);
      if (!hit) {
        char text[96];
        std::snprintf(text, sizeof text, "floats %.1f units above the water with nothing under it",
                      b.lo.y - waterY);
        out.push_back({"anchoring", section->Name() + "/" + object.Name(), from, text});
      }
    }
  }
}

void CheckSight(PhysicsWorld& physics, GameController& controller, const Hero* hero,
                SplinePath& spline, const PathSamples& path, std::vector<LevelFault>& out) {
  if (!hero) {
    out.push_back({"sight", "hero", Vec3(0), "the level has no hero to see"});
    return;
  }
  if (!(hero->m_BotDetectorLayer & LayerBit(kHeroLayer))) {
    out.push_back({"sight", "hero", Vec3(0),
                   "m_BotDetectorLayer leaves out the hero's own layer, so no bot is ever seen"});
    return;
  }
  // The hero is elsewhere (at the start); he is modelled as his box at each place instead.
  const LayerMask mask = hero->m_BotDetectorLayer & ~LayerBit(kHeroLayer);
  // Every target the hero stops at only when he sees it: the bots and the hostages.
  for (const Ref<ITarget>& ref : controller.activeTargets) {
    const ITarget* target = ref.Get();
    const auto* component = dynamic_cast<const Component*>(target);
    if (!target || !component || !target->IsVisibilityCheckRequired()) continue;
    const SceneObject* object = &component->Object();
    const Bot* bot = dynamic_cast<const Bot*>(target);
    const Vec3 hip = target->Position();
    const Vec3 head = target->VisibilityCheckPosition();
    const double botFraction = spline.Project(hip, 0, 1);
    int blocked = 0, seen = 0;
    std::string firstBlocker;
    Vec3 firstAt{0};
    for (std::size_t i = 0; i < path.points.size() && path.fractions[i] < botFraction; ++i) {
      const Vec3 place = path.points[i];
      const float d = Horizontal(place, hip);
      if (d < target->MinDistanceFromTarget() || d > target->StoppingDistanceFromTarget()) continue;
      const Vec3 dir = glm::normalize(place - head);
      const auto enter = RayEntersBox(head, dir, place - Vec3(kHeroHalfWidth, 0, kHeroHalfWidth),
                                      place + Vec3(kHeroHalfWidth, kHeroHeight, kHeroHalfWidth));
      const float reach = (enter ? *enter : glm::distance(head, place)) - kSkimAllowance;
      const auto hit = physics.Raycast(head, dir, reach, mask, TriggerHits::Hit);
      if (hit) {
        if (blocked++ == 0) {
          firstBlocker =
              hit->object->Name() + " (" + hit->object->Tag() + ") at " + Where(hit->point);
          firstAt = place;
        }
      } else {
        ++seen;
      }
    }
    if (blocked > 0) {
      char text[160];
      std::snprintf(text, sizeof text,
                    "hidden from %d of %d places in braking range, first at %s by ", blocked,
                    blocked + seen, Where(firstAt).c_str());
      out.push_back({"sight",
                     object->Name() +
                         (bot ? std::string(" ") + EnumName(bot->botType) : std::string()) +
                         " in " + SectionPlace(controller, hip),
                     head, text + firstBlocker});
    }
  }
}

}  // namespace

std::string LevelFault::ToString() const {
  return check + ": " + what + " at " + Where(at) + ": " + detail;
}

std::vector<LevelFault> CheckBuiltLevel(World& world) {
  std::vector<LevelFault> out;
  GameController* controller = world.FindFirst<GameController>();
  SplinePath* spline = controller ? controller->PathSpline() : nullptr;
  PhysicsWorld* physics = world.Service<PhysicsWorld>();
  if (!controller || !spline || !physics) {
    out.push_back({"level", "level", Vec3(0), "no level has been built"});
    return out;
  }
  physics->SyncTransforms();
  const PathSamples path = SamplePath(*spline);
  const Water* water = controller->GetWater();
  const float waterY = water ? water->Object().GetTransform().Position().y
                             : controller->levelInfo.LowestSplinePoint - kWaterDepth;
  CheckGround(*physics, *controller, path, out);
  CheckSlope(*controller, path, out);
  CheckWater(waterY, path, controller->splinePoints, out);
  CheckAnchoring(*physics, *controller, waterY, out);
  CheckSight(*physics, *controller, world.FindFirst<Hero>(), *spline, path, out);
  return out;
}

std::vector<Vec3> SectionJoints(World& world) {
  std::vector<Vec3> joints;
  GameController* controller = world.FindFirst<GameController>();
  if (!controller) return joints;
  const std::vector<Vec3>& points = controller->splinePoints;
  std::size_t next = 0;  // index of the first point of the current section
  for (std::size_t i = 0; i < controller->builtSections.size(); ++i) {
    const auto& variant = controller->builtSections[i].sectionVariant;
    const std::size_t count = variant ? variant->pathPoints.size() : 0;
    if (i > 0 && count > 0 && next > 0 && next < points.size())
      joints.push_back((points[next - 1] + points[next]) * 0.5f);
    next += count;
  }
  return joints;
}

}  // namespace ql
