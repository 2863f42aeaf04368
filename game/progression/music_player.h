// MusicPlayer: the level's music, a loop chosen by the current zoning (one per world), played
// on the audio source of its own object. It follows the sound switch (silent while sound is
// off, back on when it is turned on), ducks under slow motion so the kill reads, and stays
// ducked once the level has ended, under the end jingle.
// Cost per frame: a time-scale read and, only when the wanted volume changes, one voice call.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/sound_clip.h"
#include "game/runtime/event_manager.h"

namespace ql {

class MusicPlayer : public Component {
 public:
  // Authored: the loops, in the order of the zonings (a later world wraps round).
  std::vector<std::shared_ptr<SoundClip>> tracks;
  float volume = 0.25f;  // its peaks stay under the mixer's limiter
  float duckedVolume = 0.08f;

  // The loop for a zoning index.
  std::shared_ptr<SoundClip> TrackFor(int zoningIndex) const;
  // The volume wanted now.
  float WantedVolume() const;

  static void DeclareFields(FieldList<MusicPlayer>& f);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void OnGameOver(const EventPayload& data);

  Ref<AudioSource> source_;
  bool levelOver_ = false;
  bool playing_ = false;
  float applied_ = -1;
};

}  // namespace ql
