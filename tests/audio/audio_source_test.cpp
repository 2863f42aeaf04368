#include "engine/audio/audio_source.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/audio/audio_types.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"

namespace ql::test {
namespace {

constexpr float kFrame = 1.0f / 60;

std::shared_ptr<SoundClip> Tone(float seconds, std::string name = "tone") {
  SoundRecipe recipe{
      std::move(name),
      {{.wave = Waveform::Sine, .attack = 0, .sustain = seconds, .decay = 0, .frequency = 440}},
      0.5f,
      1};
  return std::make_shared<SoundClip>(std::move(recipe));
}

struct SilentAudio : ::testing::Test {
  World world;
  AudioService& audio = world.AddService(AudioService::CreateSilent());
  SceneObject& object = world.CreateObject("speaker");
  AudioSource& source = object.AddComponent<AudioSource>();

  SilentAudio() { RegisterAudioTypes(); }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Step(kFrame);
  }
};

TEST_F(SilentAudio, KeepsTimeWithTheWorldClockSoAClipStopsPlayingAfterItsLength) {
  source.clip = Tone(0.5f);
  Step();  // played in the middle of a run, not at time 0
  source.Play();
  const double started = world.Time().UnscaledTime();
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_EQ(source.PlayPosition(), 0);
  int frames = 0;
  while (source.IsPlaying() && frames < 1000) {
    const double elapsed = world.Time().UnscaledTime() - started;
    ASSERT_NEAR(source.PlayPosition(), elapsed, 1.0 / kAudioSampleRate);
    Step();
    ++frames;
  }
  const double elapsed = world.Time().UnscaledTime() - started;
  EXPECT_GE(elapsed, 0.5 - 1e-6) << "stopped early";
  EXPECT_LT(elapsed, 0.5 + kFrame) << "played on after its length";
  EXPECT_EQ(source.PlayPosition(), 0);
}

TEST_F(SilentAudio, SoundsFollowRealTimeSoSlowMotionDoesNotStretchThem) {
  source.clip = Tone(0.5f);
  world.Time().SetTimeScale(0.2f);
  source.Play();
  Step(30);  // 0.5 s of real time, 0.1 s of game time
  EXPECT_FALSE(source.IsPlaying());
}

TEST_F(SilentAudio, PlayRestartsTheClipWhileOneShotsOverlapAndStopEndsEverything) {
  source.clip = Tone(1);
  source.Play();
  Step(30);
  EXPECT_NEAR(source.PlayPosition(), 0.5, 1e-3);
  source.Play();  // the bow's release sound restarts from 0 on every shot
  EXPECT_EQ(source.PlayPosition(), 0);
  Step();
  EXPECT_EQ(audio.ActiveVoices(), 1)
      << "the first play was replaced (after its stop fade), not stacked";

  const auto hit = Tone(0.2f, "hit");
  source.PlayOneShot(hit);
  source.PlayOneShot(hit);
  EXPECT_EQ(audio.ActiveVoices(), 3) << "one-shots overlap";
  Step(5);
  EXPECT_NEAR(source.PlayPosition(), 0.1, 1e-3) << "one-shots do not move the clip's position";
  Step(12);
  EXPECT_EQ(audio.ActiveVoices(), 1);
  EXPECT_TRUE(source.IsPlaying());
  source.Stop();
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(source.PlayPosition(), 0);
}

TEST_F(SilentAudio, DisablingOrDestroyingASourceSilencesItButNotItsNeighbour) {
  SceneObject& other = world.CreateObject("neighbour");
  AudioSource& neighbour = other.AddComponent<AudioSource>();
  source.clip = neighbour.clip = Tone(2);
  source.Play();
  neighbour.Play();
  object.SetActive(false);
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_TRUE(neighbour.IsPlaying());
  world.Destroy(other);
  Step(2);  // destroyed at the end of the first, faded out in the second
  EXPECT_EQ(audio.ActiveVoices(), 0);
}

TEST_F(SilentAudio, PlayOnEnablePlaysEachTimeTheSourceBecomesLive) {
  SceneObject& holder = world.CreateObject("bomb sound");
  holder.SetActive(false);
  AudioSource& bang = holder.AddComponent<AudioSource>();
  bang.clip = Tone(0.3f);
  bang.playOnEnable = true;
  EXPECT_FALSE(bang.IsPlaying());
  holder.SetActive(true);
  EXPECT_TRUE(bang.IsPlaying());
  SceneObject& copy = world.Instantiate(holder);
  EXPECT_TRUE(copy.Get<AudioSource>()->IsPlaying()) << "a copy of the template plays at once too";
  EXPECT_EQ(audio.ActiveVoices(), 2);
}

TEST_F(SilentAudio, EveryPlayIsTracedWithItsClipName) {
  std::vector<std::string> traced;
  Trace::SetSink([&](std::string_view kind, const nlohmann::json& data) {
    if (kind == "sound") traced.push_back(data["clip"].get<std::string>());
  });
  source.clip = Tone(0.1f, "ArrowHit");
  source.Play();
  source.PlayOneShot(Tone(0.1f, "Explosion"));
  Trace::SetSink(nullptr);
  EXPECT_EQ(traced, (std::vector<std::string>{"ArrowHit", "Explosion"}));
}

TEST(AudioWithoutService, ASourceInAWorldWithoutAudioIsMute) {
  World world;
  AudioSource& source = world.CreateObject("speaker").AddComponent<AudioSource>();
  source.clip = Tone(1);
  source.Play();
  source.PlayOneShot(source.clip);
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(source.PlayPosition(), 0);
  source.Stop();
}

// Sets SDL_AUDIODRIVER for one test and puts the previous value back.
struct AudioDriver {
  explicit AudioDriver(const char* name) {
    if (const char* was = std::getenv("SDL_AUDIODRIVER")) previous = was;
    setenv("SDL_AUDIODRIVER", name, 1);
  }
  ~AudioDriver() {
    if (previous.empty()) {
      unsetenv("SDL_AUDIODRIVER");
    } else {
      setenv("SDL_AUDIODRIVER", previous.c_str(), 1);
    }
  }
  std::string previous;
};

TEST(AudioDevice, OpensInTheBackgroundAndSoundsPlayedMeanwhileCarryOnThroughIt) {
  // SDL's dummy driver needs no sound hardware; it consumes sound on its own thread.
  AudioDriver driver("dummy");
  LogCapture log;
  World world;
  AudioService& audio = world.AddService(AudioService::CreateWithDevice());
  // The service is usable at once, on the silent device, while the real one opens.
  EXPECT_TRUE(audio.IsSilent());
  const auto early = audio.Play(Tone(5), 1, 0);
  EXPECT_TRUE(audio.IsPlaying(early));
  audio.FinishOpening();
  EXPECT_FALSE(audio.IsOpening());
  ASSERT_FALSE(audio.IsSilent());
  EXPECT_TRUE(audio.IsPlaying(early)) << "a sound started before the device opened is cut off";
  const auto voice = audio.Play(Tone(5), 1, 0);
  EXPECT_TRUE(audio.IsPlaying(voice));
  audio.Stop(voice);
  EXPECT_FALSE(audio.IsPlaying(voice));
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST(AudioDevice, FrameBeginsTakeTheDeviceOnceItHasOpened) {
  AudioDriver driver("dummy");
  World world;
  AudioService& audio = world.AddService(AudioService::CreateWithDevice());
  // Opening takes a moment on another thread; frames go on meanwhile. (A bound, not a
  // timing: a device that never opens fails here instead of hanging.)
  for (int frame = 0; frame < 5000 && audio.IsOpening(); ++frame) {
    world.Step(kFrame);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FALSE(audio.IsOpening());
  EXPECT_FALSE(audio.IsSilent());
}

// SDL's audio starts on the device's own thread; it stops there too, not on the main thread
// at exit, so the sound libraries' per-thread state is undone where it was made (left
// dangling, the leak checker trips over it at exit).
TEST(AudioDevice, TheThreadThatOpenedTheDeviceClosesIt) {
  AudioDriver driver("dummy");
  for (const bool waitForIt : {true, false}) {
    {
      World world;
      AudioService& audio = world.AddService(AudioService::CreateWithDevice());
      if (waitForIt) {
        audio.FinishOpening();
        ASSERT_FALSE(audio.IsSilent());
        audio.Play(Tone(5), 1, 0);
      }
    }  // open, or perhaps still opening: gone either way
    const AudioService::Shutdown shutdown = AudioService::LastShutdown();
    EXPECT_NE(shutdown.startedOn, 0u) << waitForIt;
    EXPECT_EQ(shutdown.stoppedOn, shutdown.startedOn) << waitForIt;
    EXPECT_NE(shutdown.stoppedOn, static_cast<unsigned long>(SDL_ThreadID())) << waitForIt;
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "SDL's audio is down again";
  }
}

struct MissingDevice {
  const char* name;
  const char* driver;
};

void PrintTo(const MissingDevice& c, std::ostream* out) {
  *out << c.name;
}

class NoSoundDevice : public ::testing::TestWithParam<MissingDevice> {};

TEST(AudioDevice, WithoutAUsableDriverTheSilentDeviceKeepsTime) {
  AudioDriver driver("no-such-driver");
  LogCapture log;
  World world;
  AudioService& audio = world.AddService(AudioService::CreateWithDevice());
  audio.FinishOpening();
  ASSERT_TRUE(audio.IsSilent());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "No sound"));
  const auto voice = audio.Play(Tone(0.05f), 1, 0);
  EXPECT_TRUE(audio.IsPlaying(voice));
  world.Step(0.1f);
  EXPECT_FALSE(audio.IsPlaying(voice)) << "the fallback keeps time like any silent device";
}

// On a machine without a sound card (this one, under ALSA) or with no usable driver, the
// player gets our one warning, and stderr nothing from the sound library. On a machine with
// a card the ALSA case opens it, and then there is nothing to warn about.
TEST_P(NoSoundDevice, GivesOneWarningOfOursAndNoLinesFromTheSoundLibrary) {
  AudioDriver driver(GetParam().driver);
  LogCapture log;
  testing::internal::CaptureStderr();
  bool silent = false;
  {
    World world;
    AudioService& audio = world.AddService(AudioService::CreateWithDevice());
    audio.FinishOpening();
    audio.FinishOpening();  // nothing more to take, nothing more said
    for (int i = 0; i < 3; ++i) world.Step(kFrame);
    silent = audio.IsSilent();
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("ALSA lib"), std::string::npos) << err;
  EXPECT_EQ(log.Count(LogLevel::Warning, "No sound"), silent ? 1 : 0);
  EXPECT_EQ(log.Count(LogLevel::Warning), log.Count(LogLevel::Warning, "No sound"));
}

INSTANTIATE_TEST_SUITE_P(Drivers, NoSoundDevice,
                         ::testing::Values(MissingDevice{"UnknownDriver", "no-such-driver"},
                                           MissingDevice{"Alsa", "alsa"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ql::test
