// How one body part of a bot takes a knock-back: authored per part on each bot template.
#pragma once

#include <string>

#include "engine/core/fields.h"

namespace ql {

struct HitConfig {
  // Force scale of a knock-back on this part.
  float forceFactor = 0;
  // Pin weight set at the knock-back (0 limp, 1 following the animation fully).
  float pinWeight = 0;
  // Pin weight recovered per second afterwards.
  float rePinSpeed = 0.2f;
  // Knock-backs last half of it; the recovery after them derives its time from it too.
  float rebalancingTime = 5;
  // Upward share added to the knock-back direction.
  float yForceFactor = 0;

  static void DeclareFields(FieldList<HitConfig>& f) {
    f.Add("forceFactor", &HitConfig::forceFactor)
        .Range(0, 10000000)
        .Add("pinWeight", &HitConfig::pinWeight)
        .Range(0, 1)
        .Add("rePinSpeed", &HitConfig::rePinSpeed)
        .Range(0, 1000)
        .Add("rebalancingTime", &HitConfig::rebalancingTime)
        .Range(0, 60)
        .Add("yForceFactor", &HitConfig::yForceFactor)
        .Range(-100, 100);
  }
};

struct BodyPartToHitConfig {
  // The bone name without the rig prefix ("Head", "Spine1").
  std::string bodyPartName;
  HitConfig hitConfig;

  static void DeclareFields(FieldList<BodyPartToHitConfig>& f) {
    f.Add("bodyPartName", &BodyPartToHitConfig::bodyPartName)
        .Add("hitConfig", &BodyPartToHitConfig::hitConfig);
  }
};

}  // namespace ql
