// Registration of the audio module's types with the type registry: the AudioSource
// component and the SoundClip and SoundBank data assets.
#pragma once

namespace ql {

void RegisterAudioTypes();

}  // namespace ql
