/*
 * Checks that the sound manager plays the right clip for a sound value, and nothing when sound is
 * switched off, the clip is absent or the value lies outside the enum. Most tests build a manager
 * by hand: the scene fills its clip fields from the default bank through a table of member
 * pointers, then activates it. The last two take the manager from the shipped presentation
 * template instead. The outcome is read from the names collected in `sounds` and from the number
 * of voices the audio service counts as active.
 */
#include "game/progression/sound_manager.h"

#include <gtest/gtest.h>

#include "engine/audio/default_sounds.h"
#include "tests/progression/presentation_world.h"

namespace ql {
namespace {

// Which authored field holds the clip of each sound.
struct SoundField {
  Audios audio;
  std::shared_ptr<SoundClip> SoundManager::*field;
};
// A value added to Audios needs a row here too. The cases of EverySound come from the enum's own
// entries, so a value without a row still gets a case, but MakeManager leaves its field unset.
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
};

// A sound manager whose fields hold the default bank's sound of each name, except those
// listed as missing.
struct SoundScene : test::PresentationWorld {
  SoundBank bank = DefaultSoundBank();

  // Returns a manager that is already active, so a test can play at once. Sounds in `missing` get
  // a null clip.
  SoundManager& MakeManager(std::initializer_list<Audios> missing = {}) {
    SceneObject& o = world->CreateObject("SoundManager");
    o.SetActive(false);  // fields first, then creation
    o.AddComponent<AudioSource>();
    SoundManager& manager = o.AddComponent<SoundManager>();
    for (const SoundField& s : kSoundFields) {
      const bool absent = std::find(missing.begin(), missing.end(), s.audio) != missing.end();
      // The clip is looked up by the enum's name, so the bank has to spell it the same way.
      manager.*s.field = absent ? nullptr : bank.Clip(EnumName(s.audio));
    }
    o.SetActive(true);
    return manager;
  }
  AudioService& Audio() { return *world->Service<AudioService>(); }
};

struct EverySound : SoundScene, ::testing::WithParamInterface<Audios> {};

TEST_P(EverySound, PlaysItsOwnClipWhileSoundIsOnAndNothingWhileOff) {
  SoundManager& manager = MakeManager();
  controller->SetCanPlaySound(true);
  manager.PlayAudio(GetParam());
  EXPECT_EQ(sounds, std::vector<std::string>{EnumName(GetParam())});
  EXPECT_EQ(Audio().ActiveVoices(), 1);

  controller->SetCanPlaySound(false);
  // Clears the names only. The first voice still counts, as the world is not stepped in between,
  // so a count of 2 below would mean the muted call started a voice.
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
  // Glass goes first, so that trouble with its null clip would also keep Release from being heard.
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
  // The same sound twice, then another, with no step between: three voices mean that a later call
  // neither replaces nor cuts off an earlier one.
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
  // Reopening stands for a restart of the game. The assertion after it makes sure that the silence
  // checked below comes from the switch having been kept.
  Close();
  Open();
  ASSERT_FALSE(controller->CanPlaySound());
  SoundManager* manager = FromData("templates/presentation.json").GetInChildren<SoundManager>();
  ASSERT_NE(manager, nullptr);
  for (const auto& [value, name] : EnumNames<Audios>::kEntries) manager->PlayAudio(value);
  EXPECT_TRUE(sounds.empty());
  EXPECT_EQ(Audio().ActiveVoices(), 0);
}

}  // namespace
}  // namespace ql
