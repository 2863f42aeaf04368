// The engine services the game runs on, in the order the frame loop must see them: input
// (delivers this frame's touches), physics, tweens, the interface, audio, rendering,
// localisation and haptics. Headless runs get the silent audio device, no haptic device and
// a renderer with no backend; nothing above them can tell the difference.
#pragma once

#include <filesystem>
#include <string>

namespace ql {
class World;
class InputService;
class UiSystem;
struct WindowedOptions;

struct Services {
  InputService* input = nullptr;
  UiSystem* ui = nullptr;
};

Services InstallServices(World& world, const std::filesystem::path& dataDir, bool windowed,
                         const std::string& lang);

// Connects SDL events, the window size and the interface's drawing to the window.
void HookWindow(World& world, Services services, WindowedOptions& options);

}  // namespace ql
