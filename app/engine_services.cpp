/*
 * Builds the services in the world, which takes ownership of them, and wires them to each other
 * and then to the window. Touches flow from the input service to the interface through callbacks
 * set up here, while in a window SDL events are handed to both directly. InstallServices has to
 * run before HookWindow, whose callbacks keep the plain pointers it returns. Those pointers are
 * borrowed, so the world has to outlive the window hooks.
 */
#include "app/engine_services.h"

#include <SDL.h>

#include <memory>

#include "app/windowed_driver.h"
#include "engine/audio/audio_service.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/input/input_service.h"
#include "engine/input/sdl_input.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_scene.h"
#include "engine/services/haptics.h"
#include "engine/services/localization.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/ui_overlay_renderer.h"
#include "engine/ui/ui_system.h"

namespace ql {

namespace {
constexpr const char* kFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
}

Services InstallServices(World& world, const std::filesystem::path& dataDir, bool windowed,
                         const std::string& lang) {
  Services services;
  services.input = &world.AddService(std::make_unique<InputService>());
  PhysicsWorld::Of(world);
  world.AddService(std::make_unique<TweenSystem>(world));
  services.ui = &world.AddService(
      std::make_unique<UiSystem>(world, std::filesystem::exists(kFont) ? kFont : ""));
  services.ui->SetDataDirectory(dataDir);
  UiSystem* ui = services.ui;
  // Lets the input service ask whether a point is covered by the interface without depending on
  // the interface itself.
  services.input->isOverInterface = [ui](Vec2 p) { return ui->IsOverInterface(p); };
  // Scripted and automated taps reach the interface through the input service; in the window
  // the mouse and touches reach it from SDL's events, so there only scripted taps are passed on.
  services.input->fingerDown.Add([ui, windowed](const Finger& f) {
    if (!windowed || f.isScripted) ui->PointerDown(f.id, f.screenPosition);
  });
  services.input->fingerUpdate.Add([ui, windowed](const Finger& f) {
    if (!windowed || f.isScripted) ui->PointerMove(f.id, f.screenPosition);
  });
  services.input->fingerUp.Add([ui, windowed](const Finger& f) {
    if (!windowed || f.isScripted) ui->PointerUp(f.id, f.screenPosition);
  });
  // Without a window no resize callback supplies a size, so all three users of the screen size get
  // the same fixed 540 x 960 here.
  if (!windowed) {
    services.input->SetScreenSize({540, 960}, {540, 960});
    ui->SetScreenSize(540, 960);
    RenderScene::Of(world).SetScreenSize(540, 960);
  }
  world.AddService(windowed ? AudioService::CreateWithDevice() : AudioService::CreateSilent());
  RenderScene::Of(world);

  auto& localization = world.AddService(std::make_unique<Localization>());
  std::vector<std::string> errors;
  if (!localization.LoadDirectory(dataDir / "i18n", &errors)) {
    for (const std::string& e : errors) Log::Error("{}", e);
  }
  // The warning needs a language that was asked for and not found; an empty request falls back
  // silently.
  if (!localization.SelectFromSettings(lang) && !lang.empty()) {
    Log::Warning("No translation for the language \"{}\"; using {}", lang,
                 localization.LanguageName());
  }

  std::unique_ptr<Haptics> haptics =
      windowed ? Haptics::OpenSystemDevice() : std::make_unique<Haptics>();
  // Subscribe before the move below, which leaves this pointer null.
  haptics->requested.Add([](HapticKind kind, bool played) {
    Trace::Record("haptic", {{"kind", HapticKindName(kind)}, {"played", played}});
  });
  world.AddService(std::move(haptics));
  return services;
}

void HookWindow(World& world, Services services, WindowedOptions& options) {
  InputService* input = services.input;
  UiSystem* ui = services.ui;
  // The open, draw and close callbacks share this one slot. The renderer is created only when the
  // window opens and is destroyed when it closes, while the slot itself lives as long as any of
  // the callbacks.
  auto overlay = std::make_shared<std::unique_ptr<UiOverlayRenderer>>();
  options.hooks.onOpen.push_back(
      [overlay](World&, const WindowInfo&) { *overlay = std::make_unique<UiOverlayRenderer>(); });
  // Input receives both the drawable and the window size, since on a high-density display they
  // differ: a 540 x 960 window may have a 1080 x 1920 drawable. The interface and the scene are
  // laid out in drawable pixels.
  options.hooks.onResize.push_back([input, ui](World& w, const WindowInfo& info) {
    input->SetScreenSize({float(info.drawableWidth), float(info.drawableHeight)},
                         {float(info.windowWidth), float(info.windowHeight)});
    ui->SetScreenSize(info.drawableWidth, info.drawableHeight, info.pixelsPerPoint);
    RenderScene::Of(w).SetScreenSize(info.drawableWidth, info.drawableHeight);
  });
  options.hooks.onEvent.push_back([input, ui](World& w, const SDL_Event& e) {
    // A hidden window is a paused application, as on a phone sent to the background.
    if (e.type == SDL_WINDOWEVENT) {
      const auto what = e.window.event;
      if (what == SDL_WINDOWEVENT_MINIMIZED || what == SDL_WINDOWEVENT_HIDDEN) w.SetPaused(true);
      if (what == SDL_WINDOWEVENT_RESTORED || what == SDL_WINDOWEVENT_SHOWN) w.SetPaused(false);
    }
    // The interface sees the event first, but input is fed even when the interface claims it; the
    // claim only becomes the return value.
    const bool forUi = ui->HandleSdlEvent(e);
    FeedSdlEvent(*input, e);
    return forUi;
  });
  options.hooks.overlays.push_back([overlay, ui](World&, const WindowInfo&) {
    // The slot is empty before the window opens and after it closes.
    if (*overlay) (*overlay)->Render(*ui);
  });
  options.hooks.onClose.push_back([overlay](World&, const WindowInfo&) { overlay->reset(); });
  (void)world;
}

}  // namespace ql
