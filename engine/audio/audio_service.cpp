#include "engine/audio/audio_service.h"

#include <SDL.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/trace.h"

namespace ql {

struct AudioService::Device {
  SDL_AudioDeviceID id = 0;
};

// Holds the device lock (the audio thread mixes under it) for one call into the mixer.
class AudioService::Lock {
 public:
  explicit Lock(const AudioService& service) : device_(service.device_ ? service.device_->id : 0) {
    if (device_) SDL_LockAudioDevice(device_);
  }
  ~Lock() {
    if (device_) SDL_UnlockAudioDevice(device_);
  }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  SDL_AudioDeviceID device_;
};

namespace {
void MixCallback(void* user, Uint8* stream, int bytes) {
  auto* mixer = static_cast<Mixer*>(user);
  mixer->Mix(reinterpret_cast<float*>(stream), static_cast<std::size_t>(bytes) / sizeof(float));
}
}  // namespace

AudioService::AudioService() = default;

AudioService::~AudioService() {
  if (device_) {
    SDL_CloseAudioDevice(device_->id);  // the audio thread is gone before the voices' clips
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

std::unique_ptr<AudioService> AudioService::CreateSilent() {
  return std::unique_ptr<AudioService>(new AudioService());
}

std::unique_ptr<AudioService> AudioService::CreateWithDevice() {
  auto service = CreateSilent();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning("No sound: SDL audio could not start ({}); playing silently", SDL_GetError());
    return service;
  }
  SDL_AudioSpec want{};
  want.freq = kAudioSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = MixCallback;
  want.userdata = &service->mixer_;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the hardware takes, so the mixer always
  // writes mono floats at our rate.
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) {
    Log::Warning("No sound: the audio device could not open ({}); playing silently",
                 SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return service;
  }
  service->device_ = std::make_unique<Device>(Device{id});
  SDL_PauseAudioDevice(id, 0);
  return service;
}

AudioService::Voice AudioService::Play(const std::shared_ptr<SoundClip>& clip, float volume,
                                       std::uint64_t owner) {
  if (!clip) return {};
  const std::vector<float>& samples =
      clip->Samples();  // synthesised here, never on the audio thread
  if (Trace::Enabled()) Trace::Record("sound", {{"clip", clip->name}, {"volume", volume}});
  Voice voice;
  {
    Lock lock(*this);
    voice = mixer_.Play(samples.data(), samples.size(), volume, owner);
    // Replaced under the lock: the voice that read the old clip is gone.
    if (voice.Valid()) held_[static_cast<std::size_t>(voice.index)] = clip;
  }
  return voice;
}

void AudioService::Stop(Voice voice) {
  Lock lock(*this);
  mixer_.Stop(voice);
}

void AudioService::StopOwner(std::uint64_t owner) {
  Lock lock(*this);
  mixer_.StopOwner(owner);
}

void AudioService::StopAll() {
  Lock lock(*this);
  mixer_.StopAll();
}

bool AudioService::IsPlaying(Voice voice) const {
  Lock lock(*this);
  return mixer_.IsPlaying(voice);
}

bool AudioService::IsOwnerPlaying(std::uint64_t owner) const {
  Lock lock(*this);
  return mixer_.IsOwnerPlaying(owner);
}

double AudioService::Position(Voice voice) const {
  Lock lock(*this);
  return static_cast<double>(mixer_.Position(voice)) / kAudioSampleRate;
}

int AudioService::ActiveVoices() const {
  Lock lock(*this);
  return mixer_.ActiveVoices();
}

void AudioService::SetMasterVolume(float volume) {
  Lock lock(*this);
  mixer_.SetMasterVolume(volume);
}

float AudioService::MasterVolume() const {
  Lock lock(*this);
  return mixer_.MasterVolume();
}

void AudioService::OnFrameBegin(World& world) {
  if (device_) return;
  // Whole frames of world time, rounded from the total so that no drift builds up.
  const double now = world.Time().UnscaledTime();
  const auto target = static_cast<long long>(std::llround(now * kAudioSampleRate));
  if (advancedFrames_ < 0) {
    // First frame with this service: sounds played before it have waited this frame's delta.
    advancedFrames_ = std::llround((now - world.Time().UnscaledDeltaTime()) * kAudioSampleRate);
  }
  if (target > advancedFrames_) mixer_.Advance(static_cast<std::size_t>(target - advancedFrames_));
  advancedFrames_ = target;
}

}  // namespace ql
