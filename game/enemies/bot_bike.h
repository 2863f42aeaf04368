// BotBike: the vehicle of a bot that rides one. When shouldDismantle is set, the vehicle
// falls apart as its rider dies.
#pragma once

#include "engine/core/world.h"

namespace ql {

class BotBike : public Component {
 public:
  Ref<SceneObject> bike;
  bool shouldDismantle = false;

  static void DeclareFields(FieldList<BotBike>& f) {
    f.Add("bike", &BotBike::bike).Add("shouldDismantle", &BotBike::shouldDismantle);
  }
};

}  // namespace ql
