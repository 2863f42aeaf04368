// Loads a scene by build index a while after it wakes (a splash that hands over to the game).
#pragma once

#include "engine/core/world.h"

namespace ql {

class SceneTimer : public Component {
 public:
  int sceneIndex = 1;
  float delay = 0.5f;
  bool realTime = true;

  void Start() override {
    CallAfter(
        delay, [this] { GetWorld().LoadScene(sceneIndex); }, realTime);
  }

  static void DeclareFields(FieldList<SceneTimer>& f) {
    f.Add("sceneIndex", &SceneTimer::sceneIndex)
        .Range(0, 1000)
        .BuildIndex()
        .Add("delay", &SceneTimer::delay)
        .Range(0, 3600)
        .Add("realTime", &SceneTimer::realTime);
  }
};

// Registers the core's own component types by name.
inline void RegisterCoreTypes() {
  TypeRegistry::RegisterComponent<SceneTimer>("SceneTimer");
}

}  // namespace ql
