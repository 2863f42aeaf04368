// The windowed driver run offscreen: screenshots show what the window shows (the 3D picture
// with the overlays on top), hooks run in their documented order, a screenshot that cannot
// be written makes the run fail, and a scripted run ends on the game's clock.
#include "app/windowed_driver.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/demo_scene.h"
#include "engine/render/render_scene.h"

namespace ql {
namespace {

TEST(WindowedDriver, OffscreenScreenshotsShowTheSceneWithOverlaysOnTop) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  const auto dir = std::filesystem::temp_directory_path() / "ql_windowed_test";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  World world;
  BuildDemoScene(world);
  std::vector<std::string> calls;
  WindowedOptions o;
  o.width = 180;
  o.height = 320;
  o.offscreen = true;
  o.screenshots = {{(dir / "late.png").string(), 0.15}, {(dir / "first.png").string(), 0}};
  o.hooks.onOpen.push_back([&](World&, const WindowInfo& i) {
    calls.push_back("open");
    EXPECT_NE(i.window, nullptr);
  });
  o.hooks.onResize.push_back([&](World& w, const WindowInfo& i) {
    calls.push_back("resize");
    EXPECT_EQ(RenderScene::Of(w).ScreenWidth(), i.drawableWidth);
  });
  int overlays = 0;
  o.hooks.overlays.push_back([&](World&, const WindowInfo& i) {
    ++overlays;
    // An overlay: a magenta square in the bottom-left corner.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, i.drawableWidth / 4, i.drawableHeight / 4);
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  });
  o.hooks.onClose.push_back([&](World&, const WindowInfo&) { calls.push_back("close"); });
  ASSERT_EQ(RunWindowed(world, o), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"open", "resize", "close"}));
  EXPECT_GE(overlays, 1);
  EXPECT_EQ(RenderScene::Of(world).Backend(), nullptr)
      << "the renderer must not outlive its context";

  for (const char* name : {"first.png", "late.png"}) {
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load((dir / name).string().c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr) << name;
    EXPECT_EQ(w, 180);
    EXPECT_EQ(h, 320);
    auto at = [&](int x, int yTop) { return data + (static_cast<std::size_t>(yTop) * w + x) * 4; };
    const unsigned char* corner = at(5, h - 5);  // bottom left: the overlay
    EXPECT_EQ(corner[0], 255);
    EXPECT_EQ(corner[1], 0);
    EXPECT_EQ(corner[2], 255);
    const unsigned char* sky = at(w / 2, 2);  // top: the demo's sky, not the overlay
    EXPECT_GT(sky[2], 200);
    EXPECT_LT(sky[0], 200);
    stbi_image_free(data);
  }
}

TEST(WindowedDriver, AScreenshotThatCannotBeWrittenFailsTheRun) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  World world;
  BuildDemoScene(world);
  WindowedOptions o;
  o.width = 90;
  o.height = 160;
  o.offscreen = true;
  o.screenshots = {{"/nonexistent-folder/shot.png", 0}};
  EXPECT_EQ(RunWindowed(world, o), 1);
  o.screenshots.clear();
  o.frames = 3;
  EXPECT_EQ(RunWindowed(world, o), 0);
  EXPECT_EQ(world.Time().FrameCount(), 4u);  // one frame of the failed run, three of this one
}

TEST(WindowedDriver, AScriptedRunEndsOnTheGameClockHoweverSlowItsFrames) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  World world;
  BuildDemoScene(world);
  // No frame may add more than a millisecond to the world's clock: a machine far too slow
  // for its frames, on which the wall clock would end the run after a few of them.
  world.Time().SetMaximumDeltaTime(0.001f);
  const double before = world.Time().UnscaledTime();
  WindowedOptions o;
  o.width = 90;
  o.height = 160;
  o.offscreen = true;
  o.clock = WindowedOptions::Clock::Game;
  o.seconds = 0.03;
  ASSERT_EQ(RunWindowed(world, o), 0);
  const double ran = world.Time().UnscaledTime() - before;
  EXPECT_GE(ran, 0.03 - 1e-6) << "the taps' clock reached the end";
  EXPECT_LT(ran, 0.03 + 0.001 + 1e-6) << "and the run stopped on the frame that reached it";
}

}  // namespace
}  // namespace ql
