// CrateAudio: despite its name, the listener for shields and glass: a broken shield plays
// its own audio source (when sound is on), a shattered pane gets its effect where it stood.
#pragma once

#include "engine/core/world.h"
#include "game/runtime/event_manager.h"

namespace ql {

class AudioSource;

class CrateAudio : public Component {
 public:
  // Authored
  Ref<SceneObject> particleEffect;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  static void DeclareFields(FieldList<CrateAudio>& f) {
    f.Add("particleEffect", &CrateAudio::particleEffect);
  }

 private:
  void OnShieldDestroyed(const EventPayload& data);
  void OnDestructibleDestroyed(const EventPayload& data);

  Ref<AudioSource> audioSource;
};

}  // namespace ql
