/*
 * Picks one looping clip in Awake, then Update polls the sound permission and starts, stops or
 * re-levels the source. playing_ and applied_ remember what the source was last told, so Update
 * calls it only on a change. Game over merely sets a flag that the next Update reads through
 * WantedVolume.
 */
#include "game/progression/music_player.h"

#include "game/flow/game_controller.h"
#include "game/progression/palette_editor.h"
#include "game/runtime/events.h"

namespace ql {

void MusicPlayer::DeclareFields(FieldList<MusicPlayer>& f) {
  f.Add("tracks", &MusicPlayer::tracks)
      .Add("volume", &MusicPlayer::volume)
      .Range(0, 1)
      .Add("duckedVolume", &MusicPlayer::duckedVolume)
      .Range(0, 1);
}

std::shared_ptr<SoundClip> MusicPlayer::TrackFor(int zoningIndex) const {
  if (tracks.empty()) return nullptr;
  const int count = static_cast<int>(tracks.size());
  // C++ % keeps the dividend's sign, hence the second wrap: with 3 tracks, index -1 gives -1, then
  // 2, the last track.
  return tracks[static_cast<std::size_t>(((zoningIndex % count) + count) % count)];
}

float MusicPlayer::WantedVolume() const {
  const bool ducked = levelOver_ || GetWorld().Time().TimeScale() < 1;
  return ducked ? duckedVolume : volume;
}

void MusicPlayer::Awake() {
  AudioSource* source = Get<AudioSource>();
  if (!source) source = &Object().AddComponent<AudioSource>();
  source->loop = true;
  const PaletteEditor* palette = PaletteEditor::Existing();
  const int zoning = palette ? palette->ZoningIndex() : 0;
  source->clip = TrackFor(zoning);
  source_ = source;
}

void MusicPlayer::OnEnable() {
  EventManager::StartListening(Events::OnGameOver, this, &MusicPlayer::OnGameOver);
}

void MusicPlayer::OnDisable() {
  EventManager::StopListening(Events::OnGameOver, this, &MusicPlayer::OnGameOver);
  if (AudioSource* source = source_.Get()) source->Stop();
  // Cleared so that the first permitted Update after re-enabling calls Play again; levelOver_
  // survives, so the music returns ducked.
  playing_ = false;
  applied_ = -1;
}

void MusicPlayer::OnGameOver(const EventPayload&) {
  levelOver_ = true;
}

void MusicPlayer::Update() {
  AudioSource* source = source_.Get();
  if (!source || !source->clip) return;
  const GameController* controller = GameController::Instance();
  const bool allowed = controller && controller->CanPlaySound();
  if (!allowed) {
    if (playing_) source->Stop();
    playing_ = false;
    applied_ = -1;
    return;
  }
  const float wanted = WantedVolume();
  if (!playing_) {
    // Set before Play so the loop starts at the wanted level.
    source->volume = wanted;
    source->Play();
    playing_ = true;
    applied_ = wanted;
    return;
  }
  if (wanted != applied_) {
    source->SetVolume(wanted);
    applied_ = wanted;
  }
}

}  // namespace ql
