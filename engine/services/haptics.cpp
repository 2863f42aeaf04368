/*
 * Maps each feedback kind to one rumble strength and length and plays it through SDL.
 * OpenSystemDevice looks for the first device that can rumble and wraps it in an SdlHapticDevice;
 * if none works, the Haptics it returns has no device. Play then still tells its listeners, with
 * played set to false.
 */
#include "engine/services/haptics.h"

#include <SDL2/SDL.h>

#include "engine/core/log.h"

namespace ql {

// The table follows the enum's numeric values, so a new kind needs its name at the matching index
// and a higher bound.
const char* HapticKindName(HapticKind kind) {
  static const char* const kNames[] = {"Selection",    "Success",    "Warning",     "Failure",    "LightImpact",
                                       "MediumImpact", "HeavyImpact", "RigidImpact", "SoftImpact", "None"};
  const int index = static_cast<int>(kind);
  return index >= 0 && index < 10 ? kNames[index] : "?";
}

namespace {
struct Rumble {
  float strength;
  int milliseconds;
};

// Impacts scale with their weight; notifications are slightly longer.
Rumble RumbleFor(HapticKind kind) {
  switch (kind) {
    case HapticKind::Selection: return {0.2f, 10};
    case HapticKind::Success: return {0.5f, 40};
    case HapticKind::Warning: return {0.7f, 50};
    case HapticKind::Failure: return {0.9f, 60};
    case HapticKind::LightImpact: return {0.3f, 15};
    case HapticKind::MediumImpact: return {0.6f, 25};
    case HapticKind::HeavyImpact: return {1.0f, 40};
    case HapticKind::RigidImpact: return {0.8f, 12};
    case HapticKind::SoftImpact: return {0.4f, 30};
    case HapticKind::None: break;
  }
  // Zero length tells Play to leave the device alone.
  return {0, 0};
}

// Owns the open haptic and one reference to SDL's haptic subsystem, released in that order.
class SdlHapticDevice : public HapticDevice {
 public:
  explicit SdlHapticDevice(SDL_Haptic* haptic) : haptic_(haptic) {}
  ~SdlHapticDevice() override {
    SDL_HapticClose(haptic_);
    SDL_QuitSubSystem(SDL_INIT_HAPTIC);
  }
  bool Rumble(float strength, int milliseconds) override {
    return SDL_HapticRumblePlay(haptic_, strength, static_cast<Uint32>(milliseconds)) == 0;
  }

 private:
  SDL_Haptic* haptic_;
};
}  // namespace

Haptics::~Haptics() = default;

std::unique_ptr<Haptics> Haptics::OpenSystemDevice() {
  if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
    Log::Info("haptics unavailable: {}", SDL_GetError());
    return std::make_unique<Haptics>();
  }
  for (int i = 0; i < SDL_NumHaptics(); ++i) {
    SDL_Haptic* haptic = SDL_HapticOpen(i);
    if (!haptic) continue;
    if (SDL_HapticRumbleSupported(haptic) == SDL_TRUE && SDL_HapticRumbleInit(haptic) == 0) {
      // The subsystem stays initialised here; the device's destructor quits it.
      return std::make_unique<Haptics>(std::make_unique<SdlHapticDevice>(haptic));
    }
    SDL_HapticClose(haptic);
  }
  // Balances the init above, since no device took it over.
  SDL_QuitSubSystem(SDL_INIT_HAPTIC);
  return std::make_unique<Haptics>();
}

void Haptics::Play(HapticKind kind) {
  bool played = false;
  if (device_ && kind != HapticKind::None) {
    const Rumble r = RumbleFor(kind);
    played = r.milliseconds > 0 && device_->Rumble(r.strength, r.milliseconds);
  }
  requested.Invoke(kind, played);
}

}  // namespace ql
