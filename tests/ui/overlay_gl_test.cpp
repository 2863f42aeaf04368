// Draws the interface through OpenGL into SDL's offscreen window and reads pixels back.
#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <string>

#include "engine/ui/ui_overlay_renderer.h"
#include "tests/ui/ui_fixture.h"

// Mesa keeps driver allocations for the life of the process; they are not ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libEGL_mesa.so\nleak:libGLX_mesa.so\nleak:swrast_dri.so\nleak:libLLVM\n";
}

namespace ql::test {
namespace {

class OverlayGl : public UiTest {
 protected:
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;

  void SetUp() override {
    UiTest::SetUp();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // Keep Mesa's software driver loaded so that the leak report can name (and skip) it.
    const char* drivers = std::getenv("LIBGL_DRIVERS_PATH");
    const std::string driver = std::string(drivers && *drivers ? drivers : "/usr/lib/x86_64-linux-gnu/dri") + "/swrast_dri.so";
    dlopen(driver.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no video: " << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    window = SDL_CreateWindow("ui", 0, 0, 108, 192, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window) context = SDL_GL_CreateContext(window);
    if (!context) GTEST_SKIP() << "no GL context: " << SDL_GetError();
    SDL_GL_MakeCurrent(window, context);
    ui.SetScreenSize(108, 192);
  }
  void TearDown() override {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    // No SDL_Quit: unloading the GL driver would hide whose allocations LSan sees.
  }

  std::array<unsigned char, 4> Pixel(int x, int yFromTop) {
    std::array<unsigned char, 4> p{};
    glReadPixels(x, 192 - 1 - yFromTop, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return p;
  }
};

TEST_F(OverlayGl, ImagesLandOnTheirPixelsOverTheScene) {
  SceneObject& canvas = Canvas("Canvas");
  // The top-left quarter of the screen, half-transparent red.
  Image(canvas, "Red", {0, 0.5f}, {0.5f, 1}).Get<UiImage>()->color = {1, 0, 0, 0.5f};
  glClearColor(0, 0, 1, 1);  // stands for the 3D pass
  glClear(GL_COLOR_BUFFER_BIT);
  {
    UiOverlayRenderer renderer;
    renderer.Render(ui);
    glFinish();
    const auto inside = Pixel(20, 20);
    EXPECT_NEAR(inside[0], 128, 2);
    EXPECT_NEAR(inside[2], 127, 2) << "blended over the scene";
    const auto outside = Pixel(80, 150);
    EXPECT_EQ(outside[0], 0);
    EXPECT_EQ(outside[2], 255);
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace ql::test
