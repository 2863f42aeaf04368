/*
 * Reads the controller's lists for the level already built and copies names, positions and
 * settings into one JSON object. The helpers turn a vector into an array and a target into a kind
 * and a name, and DumpLevel calls them while it fills one block after another. Keys keep the order
 * of insertion, so the output follows the order of the statements. References whose object is gone
 * are skipped, so a list here can be shorter than the controller's.
 */
#include "app/level_dump.h"

#include "engine/core/world.h"
#include "game/enemies/bot.h"
#include "game/enemies/hostage.h"
#include "game/flow/game_controller.h"

namespace ql {
namespace {
nlohmann::ordered_json Vec(const Vec3& v) {
  return {v.x, v.y, v.z};
}

// The casts run in order and the first match wins; a target of another class comes out as
// "Target".
std::string KindOf(ITarget* t) {
  if (dynamic_cast<Bot*>(t)) return "Bot";
  if (dynamic_cast<Hostage*>(t)) return "Hostage";
  if (dynamic_cast<FinishLine*>(t)) return "FinishLine";
  if (dynamic_cast<CheckPoint*>(t)) return "CheckPoint";
  return "Target";
}
// A target need not be a component; one that is not has no object to ask, so its name becomes a
// question mark.
std::string NameOf(ITarget* t) {
  auto* c = dynamic_cast<Component*>(t);
  return c ? c->Object().Name() : "?";
}
}  // namespace

nlohmann::ordered_json DumpLevel(World& world) {
  GameController* controller = world.FindFirst<GameController>();
  if (!controller) return nullptr;
  nlohmann::ordered_json out;
  out["levelNumber"] = controller->CurrentLevelNumber();
  // Stays -1 when the list is unset or does not hold the current level; otherwise the index counts
  // from 0.
  int assetIndex = -1;
  if (controller->levelObjectsV2) {
    const auto& list = controller->levelObjectsV2->levelObjects;
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (list[i] == controller->currentLevelObjectV2) assetIndex = static_cast<int>(i);
    }
    const int count = static_cast<int>(list.size());
    if (count > 0) {
      out["resolvedLevelNumber"] = GameConstants::GetResolvedLevelNumber(
          controller->CurrentLevelNumber(), count, controller->loopLevelsFrom);
    }
  }
  // Compared by identity from the top down; what matches none of the three is reported as
  // "levelObjectsV2", so read it together with assetIndex.
  out["asset"] = controller->currentLevelObjectV2 == controller->simplerOnboardingLevel1
                     ? "simplerOnboardingLevel1"
                 : controller->currentLevelObjectV2 == controller->simplerOnboardingLevel2
                     ? "simplerOnboardingLevel2"
                 : controller->currentLevelObjectV2 == controller->overrideLevelV2
                     ? "overrideLevelV2"
                     : "levelObjectsV2";
  out["assetIndex"] = assetIndex;

  nlohmann::ordered_json sections = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < controller->sectionObjects.size(); ++i) {
    const SceneObject* s = controller->sectionObjects[i].Get();
    if (!s) continue;
    nlohmann::ordered_json entry;
    entry["name"] = s->Name();
    entry["position"] = Vec(s->GetTransform().Position());
    // Offset and builtSections are matched to sections by index, so a skipped section must not
    // shift the count: with section 1 gone, section 2 still reads Offset[2].
    entry["offset"] =
        Vec(i < controller->levelInfo.Offset.size() ? controller->levelInfo.Offset[i] : Vec3(0));
    if (i < controller->builtSections.size() && controller->builtSections[i].sectionVariant) {
      entry["length"] = controller->builtSections[i].sectionVariant->bounds.z;
      entry["botDifficulty"] = controller->builtSections[i].BotDifficulty();
    }
    sections.push_back(entry);
  }
  out["sections"] = sections;

  nlohmann::ordered_json bots = nlohmann::ordered_json::array();
  for (const Ref<SceneObject>& ref : controller->activeBots) {
    const SceneObject* o = ref.Get();
    if (!o) continue;
    nlohmann::ordered_json entry{{"name", o->Name()},
                                 {"position", Vec(o->GetTransform().Position())}};
    if (const Bot* bot = o->Get<Bot>()) {
      entry["type"] = EnumName(bot->botType);
      // Null tells a bot with nowhere to go from one whose goal is the origin.
      entry["moveTo"] =
          bot->hasMoveToPosition ? Vec(bot->moveToPosition) : nlohmann::ordered_json(nullptr);
      entry["walkDistance"] = bot->startWalkingDistance;
    }
    bots.push_back(entry);
  }
  out["bots"] = bots;

  nlohmann::ordered_json hostages = nlohmann::ordered_json::array();
  for (Hostage* h : world.FindAll<Hostage>()) {
    nlohmann::ordered_json attackers = nlohmann::ordered_json::array();
    for (const Ref<Bot>& b : h->attackingBots) {
      if (b)
        attackers.push_back({{"name", b->Object().Name()},
                             {"position", Vec(b->Object().GetTransform().Position())}});
    }
    hostages.push_back({{"name", h->Object().Name()},
                        {"position", Vec(h->Object().GetTransform().Position())},
                        {"attackers", attackers}});
  }
  out["hostages"] = hostages;

  nlohmann::ordered_json targets = nlohmann::ordered_json::array();
  for (const Ref<ITarget>& ref : controller->activeTargets) {
    if (ITarget* t = ref.Get())
      targets.push_back(
          {{"kind", KindOf(t)}, {"name", NameOf(t)}, {"position", Vec(t->Position())}});
  }
  out["targets"] = targets;

  nlohmann::ordered_json points = nlohmann::ordered_json::array();
  for (const Vec3& p : controller->splinePoints) points.push_back(Vec(p));
  out["splinePoints"] = points;
  out["LowestSplinePoint"] = controller->levelInfo.LowestSplinePoint;
  // Without a water object the height comes from the path: a lowest point of 4 gives -11.
  if (Water* water = controller->GetWater())
    out["waterHeight"] = water->Object().GetTransform().Position().y;
  else
    out["waterHeight"] = controller->levelInfo.LowestSplinePoint - 15;
  // With no spline the key is left out rather than set to zero.
  if (SplinePath* spline = controller->PathSpline()) out["pathLength"] = spline->Length();
  return out;
}

}  // namespace ql
