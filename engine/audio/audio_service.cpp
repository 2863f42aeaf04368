#include "engine/audio/audio_service.h"

#include <SDL.h>
#include <dlfcn.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <string>

#include "engine/core/log.h"
#include "engine/core/trace.h"

namespace ql {

// The device's own thread. It starts SDL's audio and opens the device, writes id and error,
// then done (the main thread reads them only after done); a device that opened is then kept
// until the service asks for it to be closed, and closed on this same thread, so SDL's audio
// stops where it started (what the sound libraries keep per thread is undone where it was
// made, and no block of it is left dangling at exit).
struct AudioService::Opener {
  // An SDL thread, not a std::thread: SDL frees what it keeps per thread (its error text)
  // only for threads of its own.
  SDL_Thread* thread = nullptr;
  std::atomic<bool> done{false};
  Mixer* mixer = nullptr;
  bool audioStarted = false;  // SDL's audio is up and wants SDL_AudioQuit
  SDL_AudioDeviceID id = 0;
  std::string error;
  std::mutex closing;
  std::condition_variable opened, closeAsked;
  bool closeRequested = false;
  SDL_threadID startedOn = 0;

  // On the thread that opened the device: waits for the service to let it go, then closes it.
  void KeepUntilClosed() {
    std::unique_lock lock(closing);
    closeAsked.wait(lock, [this] { return closeRequested; });
    Close();
  }
  void RequestClose() {
    {
      std::lock_guard lock(closing);
      closeRequested = true;
    }
    closeAsked.notify_one();
  }
  void Close() {
    if (id) SDL_CloseAudioDevice(id);  // the mixing thread is gone before the voices' clips
    id = 0;
    if (audioStarted) {
      SDL_AudioQuit();
      RecordShutdown(startedOn, SDL_ThreadID());
    }
    audioStarted = false;
  }
  static void RecordShutdown(SDL_threadID started, SDL_threadID stopped);
};

namespace {
std::mutex lastShutdownLock;
AudioService::Shutdown lastShutdown;
}  // namespace

void AudioService::Opener::RecordShutdown(SDL_threadID started, SDL_threadID stopped) {
  std::lock_guard lock(lastShutdownLock);
  lastShutdown = {static_cast<unsigned long>(started), static_cast<unsigned long>(stopped)};
}

AudioService::Shutdown AudioService::LastShutdown() {
  std::lock_guard lock(lastShutdownLock);
  return lastShutdown;
}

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

void IgnoreSoundLibraryError(const char*, int, const char*, int, const char*, ...) {}

// ALSA prints lines of its own to stderr for every card it cannot find ("ALSA lib
// confmisc.c:855:(parse_card) cannot find card '0'" and seven more on a machine without
// sound); our one warning says what the player needs to know. SDL loads the library with
// dlopen, so it is loaded here first, given a quiet error handler, and kept loaded: SDL's
// dlopen then finds this same copy.
void QuietSoundLibraryErrors() {
  static const bool quiet = [] {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return false;  // no ALSA: nothing to quieten
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    return set && set(&IgnoreSoundLibraryError) == 0;
  }();
  (void)quiet;
}

}  // namespace

// Runs on the opener's thread. Only SDL's audio part is started (SDL_AudioInit, not
// SDL_InitSubSystem), so nothing here touches the state the main thread's video start-up
// uses at the same time. The device is opened paused: no sound is mixed before the main
// thread takes it.
void AudioService::OpenDevice(Opener& opener, Mixer& mixer) {
  QuietSoundLibraryErrors();
  opener.startedOn = SDL_ThreadID();
  if (SDL_AudioInit(nullptr) != 0) {
    opener.error = std::string("SDL audio could not start (") + SDL_GetError() + ")";
  } else {
    opener.audioStarted = true;
    SDL_AudioSpec want{};
    want.freq = kAudioSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = MixCallback;
    want.userdata = &mixer;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware takes, so the mixer always
    // writes mono floats at our rate.
    opener.id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (opener.id == 0) {
      opener.error = std::string("the audio device could not open (") + SDL_GetError() + ")";
      // Stopped on this thread, which started it.
      opener.Close();
    }
  }
  {
    std::lock_guard lock(opener.closing);
    opener.done.store(true, std::memory_order_release);
  }
  opener.opened.notify_all();
}

AudioService::AudioService() = default;

AudioService::~AudioService() {
  // Still opening, or open: either way the device's thread (or this one, when there was no
  // thread to spare) closes what it opened, before the voices' clips go.
  if (std::unique_ptr<Opener> owner = opener_ ? std::move(opener_) : std::move(device_)) {
    if (owner->thread) {
      owner->RequestClose();
      SDL_WaitThread(owner->thread, nullptr);
    } else {
      owner->Close();
    }
  }
}

std::unique_ptr<AudioService> AudioService::CreateSilent() {
  return std::unique_ptr<AudioService>(new AudioService());
}

std::unique_ptr<AudioService> AudioService::CreateWithDevice() {
  auto service = CreateSilent();
  service->opener_ = std::make_unique<Opener>();
  Opener& opener = *service->opener_;
  Mixer& mixer = service->mixer_;
  opener.mixer = &service->mixer_;
  opener.thread = SDL_CreateThread(
      [](void* data) {
        auto* o = static_cast<Opener*>(data);
        OpenDevice(*o, *o->mixer);
        if (o->id) o->KeepUntilClosed();
        return 0;
      },
      "audio-device", &opener);
  if (!opener.thread) {
    // No thread to spare: open it here, as a last resort.
    OpenDevice(opener, mixer);
  }
  return service;
}

void AudioService::FinishOpening() {
  if (opener_) TakeOpenedDevice();
}

void AudioService::TakeOpenedDevice() {
  std::unique_ptr<Opener> opener = std::move(opener_);
  {
    std::unique_lock lock(opener->closing);
    opener->opened.wait(lock, [&] { return opener->done.load(std::memory_order_acquire); });
  }
  if (opener->id == 0) {
    // The thread has stopped SDL's audio itself and ends.
    if (opener->thread) SDL_WaitThread(opener->thread, nullptr);
    Log::Warning("No sound: {}; playing silently", opener->error);
    return;
  }
  // From here the device's thread advances the voices; the silent clock stops.
  SDL_PauseAudioDevice(opener->id, 0);
  device_ = std::move(opener);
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
  if (opener_ && opener_->done.load(std::memory_order_acquire)) TakeOpenedDevice();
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
