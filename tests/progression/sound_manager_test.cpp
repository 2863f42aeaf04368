#include "game/progression/sound_manager.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio_types.h"
#include "engine/audio/default_sounds.h"
#include "engine/audio/mixer.h"
#include "engine/ui/ui_button.h"
#include "game/enemies/bot.h"
#include "game/flow/check_point.h"
#include "game/progression/music_player.h"
#include "game/progression/settings_handler.h"
#include "game/runtime/event_delegate_manager.h"
#include "game/runtime/event_manager.h"
#include "game/runtime/events.h"
#include "tests/progression/presentation_world.h"

namespace ql {
namespace {

// Which authored field holds the clip of each sound.
struct SoundField {
  Audios audio;
  std::shared_ptr<SoundClip> SoundManager::*field;
};
constexpr SoundField kSoundFields[] = {
    {Audios::Explosion, &SoundManager::m_Explosion},
    {Audios::Release, &SoundManager::m_Release},
    {Audios::Glass, &SoundManager::m_Glass},
    {Audios::ArrowShot, &SoundManager::m_ArrowShot},
    {Audios::ArrowHit, &SoundManager::m_ArrowHit},
    {Audios::ArrowWallHit, &SoundManager::m_ArrowWallHit},
    {Audios::CrateBreak, &SoundManager::m_CrateBreak},
    {Audios::GlassBreak, &SoundManager::m_GlassBreak},
    {Audios::ChainBreak, &SoundManager::m_ChainBreak},
    {Audios::FrostCharacterBreak, &SoundManager::m_FrostCharacterBreak},
    {Audios::Kill, &SoundManager::m_Kill},
    {Audios::DeathCry, &SoundManager::m_DeathCry},
    {Audios::HeadHit, &SoundManager::m_HeadHit},
    {Audios::WinJingle, &SoundManager::m_WinJingle},
    {Audios::FailJingle, &SoundManager::m_FailJingle},
    {Audios::ButtonClick, &SoundManager::m_ButtonClick},
    {Audios::CheckpointFire, &SoundManager::m_CheckpointFire},
};

// A sound manager whose fields hold the default bank's sound of each name, except those
// listed as missing.
struct SoundScene : test::PresentationWorld {
  SoundBank bank = DefaultSoundBank();

  SoundManager& MakeManager(std::initializer_list<Audios> missing = {}) {
    Bindings();
    SceneObject& o = world->CreateObject("SoundManager");
    o.SetActive(false);  // fields first, then creation
    o.AddComponent<AudioSource>();
    SoundManager& manager = o.AddComponent<SoundManager>();
    for (const SoundField& s : kSoundFields) {
      const bool absent = std::find(missing.begin(), missing.end(), s.audio) != missing.end();
      manager.*s.field = absent ? nullptr : bank.Clip(EnumName(s.audio));
    }
    o.SetActive(true);
    return manager;
  }
  AudioService& Audio() { return *world->Service<AudioService>(); }
  // The bus forwards events only through its delegate manager, as in the game scene.
  void Bindings() {
    if (!world->FindFirst<EventDelegateManager>())
      world->CreateObject("Bindings").AddComponent<EventDelegateManager>();
  }
};

struct EverySound : SoundScene, ::testing::WithParamInterface<Audios> {};

TEST_P(EverySound, PlaysItsOwnClipWhileSoundIsOnAndNothingWhileOff) {
  SoundManager& manager = MakeManager();
  controller->SetCanPlaySound(true);
  manager.PlayAudio(GetParam());
  EXPECT_EQ(sounds, std::vector<std::string>{EnumName(GetParam())});
  EXPECT_EQ(Audio().ActiveVoices(), 1);

  controller->SetCanPlaySound(false);
  sounds.clear();
  manager.PlayAudio(GetParam());
  EXPECT_TRUE(sounds.empty());
  EXPECT_EQ(Audio().ActiveVoices(), 1) << "only the sound played while on";
}

INSTANTIATE_TEST_SUITE_P(Audios, EverySound, ::testing::ValuesIn([] {
                           std::vector<Audios> all;
                           for (const auto& [value, name] : EnumNames<Audios>::kEntries)
                             all.push_back(value);
                           return all;
                         }()),
                         [](const ::testing::TestParamInfo<Audios>& info) {
                           return EnumName(info.param);
                         });

TEST_F(SoundScene, ASoundWithoutAClipIsSkippedAndTheOthersStillPlay) {
  SoundManager& manager = MakeManager({Audios::Glass});
  manager.PlayAudio(Audios::Glass);
  manager.PlayAudio(Audios::Release);
  EXPECT_EQ(sounds, std::vector<std::string>{"Release"});
  EXPECT_EQ(manager.ClipOf(Audios::Glass), nullptr);
}

TEST_F(SoundScene, AValueOutsideTheListPlaysNothing) {
  SoundManager& manager = MakeManager();
  manager.PlayAudio(static_cast<Audios>(kAudiosCount));
  manager.PlayAudio(static_cast<Audios>(-1));
  EXPECT_TRUE(sounds.empty());
}

TEST_F(SoundScene, SoundsOverlapOnTheOneSource) {
  SoundManager& manager = MakeManager();
  manager.PlayAudio(Audios::ArrowHit);
  manager.PlayAudio(Audios::ArrowHit);
  manager.PlayAudio(Audios::Explosion);
  EXPECT_EQ(Audio().ActiveVoices(), 3);
  EXPECT_EQ(manager.GetAudioSource(), manager.Object().Get<AudioSource>());
  EXPECT_TRUE(manager.GetAudioSource()->IsPlaying());
}

TEST_F(SoundScene, TheGamesManagerPlaysTheBankSoundOfEachName) {
  SoundManager* manager = FromData("templates/presentation.json").GetInChildren<SoundManager>();
  ASSERT_NE(manager, nullptr);
  for (const auto& [value, name] : EnumNames<Audios>::kEntries) {
    SCOPED_TRACE(name);
    const SoundClip* clip = manager->ClipOf(value);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name, name);
    EXPECT_GT(clip->Duration(), 0.0);
  }
}

TEST_F(SoundScene, SoundSwitchedOffStaysOffInTheNextRunAndEverySoundIsSilent) {
  controller->SetCanPlaySound(false);
  Close();
  Open();
  ASSERT_FALSE(controller->CanPlaySound());
  SoundManager* manager = FromData("templates/presentation.json").GetInChildren<SoundManager>();
  ASSERT_NE(manager, nullptr);
  for (const auto& [value, name] : EnumNames<Audios>::kEntries) manager->PlayAudio(value);
  EXPECT_TRUE(sounds.empty());
  EXPECT_EQ(Audio().ActiveVoices(), 0);
}

// The moments the sound manager voices by itself: each game event, raised as the game
// raises it (repeats included), plays its sounds exactly once, and nothing with sound off.
struct EventSound {
  const char* name;
  void (*raise)(SoundScene&);
  std::vector<std::string> heard;
};

void ClickTheSettingsButton(SoundScene& scene) {
  SceneObject& root = scene.FromData("templates/ui/settings.json");
  scene.Run(SoundScene::kFrame);
  SettingsHandler* handler = root.GetInChildren<SettingsHandler>();
  ASSERT_NE(handler, nullptr);
  const SceneObject& button = handler->GetTransform().Child(1)->Object();
  ASSERT_NE(button.Get<UiButton>(), nullptr);
  scene.Tap(scene.CentreOf(button));
}

const EventSound kEventSounds[] = {
    {"ABotsDeathIsAKillAndACry",
     [](SoundScene&) { Bot::OnBotKill.Invoke(nullptr, DeathType::HEAD_SHOT); },
     {"Kill", "DeathCry"}},
    {"AWonLevelPlaysTheWinJingleOnce",
     [](SoundScene&) {
       EventManager::TriggerEvent(Events::OnGameOver, true);
       EventManager::TriggerEvent(Events::OnGameOver, true);
     },
     {"WinJingle"}},
    {"ALostLevelPlaysTheFailJingleAndNotTheWinLater",
     [](SoundScene&) {
       EventManager::TriggerEvent(Events::OnGameOver, false);
       EventManager::TriggerEvent(Events::OnGameOver, true);
     },
     {"FailJingle"}},
    {"AReachedCheckpointLightsItsFire",
     [](SoundScene&) { CheckPoint::OnCheckPointReached.Invoke(nullptr); },
     {"CheckpointFire"}},
    {"AClickedButtonClicks", ClickTheSettingsButton, {"ButtonClick"}},
};

struct EventSounds : SoundScene, ::testing::WithParamInterface<EventSound> {};

TEST_P(EventSounds, PlayOnceEachWhileSoundIsOn) {
  MakeManager();
  controller->SetCanPlaySound(true);
  GetParam().raise(*this);
  EXPECT_EQ(sounds, GetParam().heard);
}

TEST_P(EventSounds, PlayNothingWhileSoundIsOff) {
  MakeManager();
  controller->SetCanPlaySound(false);
  GetParam().raise(*this);
  EXPECT_TRUE(sounds.empty());
  EXPECT_EQ(Audio().ActiveVoices(), 0);
}

TEST_F(SoundScene, AManagerGoneFromTheSceneHearsNoMoreEvents) {
  SoundManager& manager = MakeManager();
  controller->SetCanPlaySound(true);
  world->Destroy(manager.Object());
  Run(kFrame);
  Bot::OnBotKill.Invoke(nullptr, DeathType::WATER);
  CheckPoint::OnCheckPointReached.Invoke(nullptr);
  EventManager::TriggerEvent(Events::OnGameOver, true);
  EXPECT_TRUE(sounds.empty());
}

TEST_F(SoundScene, TheMusicLoopsDucksUnderSlowMotionAndFollowsTheSoundSwitch) {
  Bindings();
  SceneObject& o = world->CreateObject("Music");
  o.SetActive(false);
  MusicPlayer& music = o.AddComponent<MusicPlayer>();
  music.tracks = {bank.Clip("MusicLagoon"), bank.Clip("MusicCanyon")};
  o.SetActive(true);
  AudioSource* source = o.Get<AudioSource>();
  ASSERT_NE(source, nullptr);
  controller->SetCanPlaySound(true);
  Run(kFrame);
  EXPECT_EQ(sounds, std::vector<std::string>{"MusicLagoon"});
  // Longer than the loop itself, and it still plays: it went round.
  Run(static_cast<float>(source->clip->Duration()) + 0.5f);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_FLOAT_EQ(source->volume, music.volume);

  world->Time().SetTimeScale(0.4f);
  Run(kFrame);
  EXPECT_FLOAT_EQ(source->volume, music.duckedVolume);
  world->Time().SetTimeScale(1);
  Run(kFrame);
  EXPECT_FLOAT_EQ(source->volume, music.volume);

  controller->SetCanPlaySound(false);
  Run(kFrame);
  EXPECT_FALSE(source->IsPlaying());
  controller->SetCanPlaySound(true);
  Run(kFrame);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_EQ(sounds, (std::vector<std::string>{"MusicLagoon", "MusicLagoon"}));

  EventManager::TriggerEvent(Events::OnGameOver, true);
  Run(kFrame);
  EXPECT_FLOAT_EQ(source->volume, music.duckedVolume) << "under the end jingle";
  EXPECT_EQ(music.TrackFor(1), music.tracks[1]);
  EXPECT_EQ(music.TrackFor(7), music.tracks[1]) << "later worlds wrap round";
}

// Loudness as the player hears it: the loudest 50 ms of every effect at least twice (6 dB)
// the music's level as played, so no sound is lost under it, and the music alone kept below
// the mixer's limiter so it never squashes what plays over it.
float Rms(const std::vector<float>& s, std::size_t from, std::size_t count) {
  double sum = 0;
  for (std::size_t i = from; i < from + count && i < s.size(); ++i) sum += s[i] * s[i];
  return static_cast<float>(std::sqrt(sum / static_cast<double>(std::max<std::size_t>(count, 1))));
}
float LoudestWindowRms(const std::vector<float>& s) {
  const std::size_t window = kAudioSampleRate / 20;
  float loudest = Rms(s, 0, std::min(window, s.size()));
  for (std::size_t at = 0; at + window <= s.size(); at += window / 4)
    loudest = std::max(loudest, Rms(s, at, window));
  return loudest;
}

TEST_F(SoundScene, EverySoundStandsAboveTheMusicAndTheMusicLeavesHeadroom) {
  SceneObject& presentation = FromData("templates/presentation.json");
  SoundManager* manager = presentation.GetInChildren<SoundManager>();
  MusicPlayer* music = presentation.GetInChildren<MusicPlayer>();
  ASSERT_NE(manager, nullptr);
  ASSERT_NE(music, nullptr);
  ASSERT_FALSE(music->tracks.empty());
  for (const auto& track : music->tracks) {
    SCOPED_TRACE(track->name);
    const auto& s = track->Samples();
    float peak = 0;
    for (float x : s) peak = std::max(peak, std::abs(x));
    EXPECT_LE(peak * music->volume, 1 - Mixer::kLimiterKnee);
    const float musicRms = Rms(s, 0, s.size()) * music->volume;
    EXPECT_GT(musicRms, 0.01f) << "music nobody hears";
    for (const auto& [value, name] : EnumNames<Audios>::kEntries) {
      SCOPED_TRACE(name);
      const SoundClip* clip = manager->ClipOf(value);
      ASSERT_NE(clip, nullptr);
      EXPECT_GE(LoudestWindowRms(clip->Samples()), 2 * musicRms);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Game, EventSounds, ::testing::ValuesIn(kEventSounds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ql
