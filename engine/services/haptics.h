// Haptics: short vibrations when the device has a haptic motor (SDL's haptic subsystem),
// nothing otherwise. Every request, played or not, goes to the listeners (the program's
// trace records them), with whether the device played it.
//
// Guarantees: without a device IsSupported is false and Play only notifies. Never blocks.
// Does not: patterns beyond one rumble per request, or per-kind device effects.
// Cost: one SDL call per request on a device.
#pragma once

#include <memory>

#include "engine/core/callback_list.h"
#include "engine/core/world.h"

namespace ql {

// The feedback kinds, by the values the game passes.
enum class HapticKind {
  Selection = 0,
  Success = 1,
  Warning = 2,
  Failure = 3,
  LightImpact = 4,
  MediumImpact = 5,
  HeavyImpact = 6,
  RigidImpact = 7,
  SoftImpact = 8,
  None = 9,
};

const char* HapticKindName(HapticKind kind);

// What plays a rumble; the SDL one, or a test double.
class HapticDevice {
 public:
  virtual ~HapticDevice() = default;
  // strength 0..1; returns false when the device refused.
  virtual bool Rumble(float strength, int milliseconds) = 0;
};

class Haptics : public WorldService {
 public:
  // No device: unsupported (headless runs).
  Haptics() = default;
  explicit Haptics(std::unique_ptr<HapticDevice> device) : device_(std::move(device)) {}
  ~Haptics() override;
  // Opens the first SDL haptic device with rumble, or none.
  static std::unique_ptr<Haptics> OpenSystemDevice();

  bool IsSupported() const { return device_ != nullptr; }
  // Plays the kind when supported; always notifies the listeners.
  void Play(HapticKind kind);

  // (kind, played on a device)
  CallbackList<HapticKind, bool> requested;

 private:
  std::unique_ptr<HapticDevice> device_;
};

}  // namespace ql
