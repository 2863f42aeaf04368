// PhysicsSettings: the data asset that names the layers and says which pairs of layers
// never collide (every pair collides unless listed), plus the gravity. PhysicsWorld applies
// it with ApplySettings; a name that is not a layer is reported and that pair is skipped.
#pragma once

#include <string>
#include <vector>

#include "engine/core/fields.h"
#include "engine/core/math.h"

namespace ql {

struct LayerPair {
  std::string first;
  std::string second;
  static void DeclareFields(FieldList<LayerPair>& f) { f.Add("first", &LayerPair::first).Add("second", &LayerPair::second); }
};

struct PhysicsSettings {
  // Index = layer number; empty names leave a layer unnamed. At most 32.
  std::vector<std::string> layers;
  std::vector<LayerPair> ignoredPairs;
  Vec3 gravity{0, -98.1f, 0};

  static void DeclareFields(FieldList<PhysicsSettings>& f) {
    f.Add("layers", &PhysicsSettings::layers)
        .Add("ignoredPairs", &PhysicsSettings::ignoredPairs)
        .Add("gravity", &PhysicsSettings::gravity);
  }
};

}  // namespace ql
