/*
 * Binds each audio type to a string name in the type registry, the component separately from the
 * two assets.
 */
#include "engine/audio/audio_types.h"

#include "engine/audio/audio_source.h"
#include "engine/audio/sound_clip.h"
#include "engine/core/type_registry.h"

namespace ql {

void RegisterAudioTypes() {
  TypeRegistry::RegisterComponent<AudioSource>("AudioSource");
  TypeRegistry::RegisterAsset<SoundClip>("SoundClip");
  TypeRegistry::RegisterAsset<SoundBank>("SoundBank");
}

}  // namespace ql
