// Offscreen renders of tiny scenes, checking pixels where a fault would show. These need an
// OpenGL 3.3 context (Mesa's software renderer through SDL's offscreen driver is enough); when
// none can be made they fail, they never skip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/demo_scene.h"
#include "engine/render/gl_context.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_scene.h"
#include "engine/render/snapshot.h"

namespace ql {
namespace {

constexpr int kW = 120, kH = 200;

struct Rgb {
  int r, g, b;
};

class PixelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    GlContextOptions o;
    o.width = 64;
    o.height = 64;
    o.vsync = false;
    context_ = GlContext::Create(o, &error_).release();
  }
  static void TearDownTestSuite() {
    delete context_;
    context_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(context_, nullptr) << "no offscreen OpenGL context could be created: " << error_;
    SceneObject& o = world.CreateObject("Camera");
    o.SetTag("MainCamera");
    camera = &o.AddComponent<Camera>();
    camera->SetFieldOfView(60);
    camera->SetClipPlanes(0.3f, 1000);
    RenderScene::Of(world).SetScreenSize(kW, kH);  // screen points of this picture
    RenderSettings& s = RenderScene::Of(world).Settings();
    s.fog = false;
    s.ambientColor = {0.4f, 0.4f, 0.4f, 1};
    auto sky = std::make_shared<Material>(ShaderKind::Sky);
    sky->SetColor("_TopColor", {0, 0, 1, 1});
    sky->SetColor("_HorizonColor", {1, 1, 1, 1});
    sky->SetColor("_BottomColor", {0, 1, 0, 1});
    s.skyMaterial = sky;
  }

  MeshRenderer& Box(const Vec3& at, const Vec3& size, std::shared_ptr<Material> m) {
    SceneObject& o = world.CreateObject("Box");
    o.GetTransform().SetPosition(at);
    o.GetTransform().SetLocalScale(size);
    auto& r = o.AddComponent<MeshRenderer>();
    r.SetShape(MeshShape::Box);
    r.SetSharedMaterial(std::move(m));
    return r;
  }
  static std::shared_ptr<Material> Colored(const Color& c, ShaderKind kind = ShaderKind::Unlit) {
    auto m = std::make_shared<Material>(kind);
    m->SetColor("_Color", c);
    return m;
  }
  void Render() {
    std::string error;
    SnapshotOptions o;
    o.width = kW;
    o.height = kH;
    pixels = RenderWorldToPixels(world, o, &error);
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kW * kH * 4)) << error;
  }
  // Screen coordinates: origin bottom left, as the camera uses them.
  Rgb At(int x, int y) const {
    if (x < 0 || y < 0 || x >= kW || y >= kH) {
      ADD_FAILURE() << "pixel " << x << ", " << y << " is off the picture";
      return {-1, -1, -1};
    }
    const std::size_t i =
        (static_cast<std::size_t>(kH - 1 - y) * kW + static_cast<std::size_t>(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }
  Rgb At(const Vec3& screen) const {
    return At(static_cast<int>(screen.x), static_cast<int>(screen.y));
  }
  static bool Near(const Rgb& a, const Rgb& b, int tolerance = 6) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
  }

  World world;
  Camera* camera = nullptr;
  std::vector<std::uint8_t> pixels;
  static GlContext* context_;
  static std::string error_;
};

GlContext* PixelTest::context_ = nullptr;
std::string PixelTest::error_;

::testing::AssertionResult IsColour(const Rgb& got, const Rgb& want, int tolerance = 6) {
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "pixel is (" << got.r << ", " << got.g << ", " << got.b << "), expected about ("
         << want.r << ", " << want.g << ", " << want.b << ")";
}

TEST_F(PixelTest, SkyGradientRunsFromHorizonToTop) {
  Render();
  const Rgb top = At(kW / 2, kH - 1);
  const Rgb horizon = At(kW / 2, kH / 2);
  const Rgb bottom = At(kW / 2, 0);
  EXPECT_GT(top.b, 240);
  EXPECT_LT(top.r, 150) << "the top of the view should lean to the top colour";
  EXPECT_TRUE(IsColour(horizon, {255, 255, 255}, 12));
  EXPECT_GT(bottom.g, 240);
  EXPECT_LT(bottom.r, 150);
}

TEST_F(PixelTest, SolidClearShowsTheBackgroundColour) {
  camera->SetClear(CameraClear::SolidColor);
  camera->SetBackgroundColor({1, 0.5f, 0, 1});
  Render();
  EXPECT_TRUE(IsColour(At(kW / 2, kH - 1), {255, 128, 0}, 2));
  EXPECT_TRUE(IsColour(At(3, 3), {255, 128, 0}, 2));
}

TEST_F(PixelTest, RedBoxOnTheRightStaysOnTheRight) {
  // +X is to the right of the picture; a mirrored view would put the box on the left.
  Box({4, 0, 20}, {3, 3, 3}, Colored({1, 0, 0, 1}));
  Render();
  const Vec3 at = camera->WorldToScreenPoint({4, 0, 20});
  ASSERT_GT(at.x, kW / 2 + 10);
  EXPECT_TRUE(IsColour(At(at), {255, 0, 0}));
  EXPECT_FALSE(
      IsColour(At(kW - 1 - static_cast<int>(at.x), static_cast<int>(at.y)), {255, 0, 0}, 60));
  // And up is up.
  Box({0, 6, 20}, {2, 2, 2}, Colored({0, 0, 0, 1}));
  Render();
  const Vec3 up = camera->WorldToScreenPoint({0, 6, 20});
  ASSERT_GT(up.y, kH / 2 + 10);
  EXPECT_TRUE(IsColour(At(up), {0, 0, 0}));
  EXPECT_FALSE(
      IsColour(At(static_cast<int>(up.x), kH - 1 - static_cast<int>(up.y)), {0, 0, 0}, 60));
}

TEST_F(PixelTest, FarObjectsTakeTheFogColour) {
  RenderSettings& s = RenderScene::Of(world).Settings();
  s.fog = true;
  s.fogStart = 20;
  s.fogEnd = 100;
  s.fogColor = {0.6f, 0.2f, 0.8f, 1};
  Box({-40, 0, 400}, {80, 80, 10}, Colored({0, 1, 0, 1}));  // far past the fog's end
  Box({1.5f, 0, 10}, {1, 1, 1}, Colored({0, 1, 0, 1}));     // before the fog begins
  Render();
  EXPECT_TRUE(IsColour(At(camera->WorldToScreenPoint({-40, 0, 395})), {153, 51, 204}, 3));
  EXPECT_TRUE(IsColour(At(camera->WorldToScreenPoint({1.5f, 0, 9.5f})), {0, 255, 0}, 3));
  s.fog = false;
  Render();
  EXPECT_TRUE(IsColour(At(camera->WorldToScreenPoint({-40, 0, 395})), {0, 255, 0}, 3));
}

TEST_F(PixelTest, OverrideRecoloursOneOfTwoRenderersSharingAMaterial) {
  auto shared = Colored({1, 1, 0, 1});
  Box({-3, 0, 20}, {3, 3, 3}, shared);
  MeshRenderer& right = Box({3, 0, 20}, {3, 3, 3}, shared);
  right.Overrides().SetColor("_Color", {0, 0, 1, 1});
  Render();
  const Vec3 l = camera->WorldToScreenPoint({-3, 0, 18.5f}),
             r = camera->WorldToScreenPoint({3, 0, 18.5f});
  EXPECT_TRUE(IsColour(At(l), {255, 255, 0}));
  EXPECT_TRUE(IsColour(At(r), {0, 0, 255}));
  // A colour written into the shared material shows on every user without an override.
  shared->SetColor("_Color", {0, 1, 0, 1});
  Render();
  EXPECT_TRUE(IsColour(At(l), {0, 255, 0}));
  EXPECT_TRUE(IsColour(At(r), {0, 0, 255}));
}

TEST_F(PixelTest, LitSurfacesShadeTowardsTheLightAndReceiveShadows) {
  camera->GetTransform().SetPosition({0, 30, -10});
  camera->GetTransform().SetEulerAngles({60, 0, 0});
  SceneObject& sun = world.CreateObject("Sun");
  sun.GetTransform().SetEulerAngles({90, 0, 0});  // straight down
  auto& light = sun.AddComponent<DirectionalLight>();
  light.SetLightColor({1, 1, 1, 1});
  light.SetShadowStrength(1);
  Box({0, -1, 10}, {60, 2, 60}, Colored({1, 1, 1, 1}, ShaderKind::Lit));
  Box({0, 6, 10}, {4, 1, 4}, Colored({1, 1, 1, 1}, ShaderKind::Lit)).SetCastsShadows(true);
  Render();
  // A ground point beside the slab's shadow, and one under it, seen past the slab's edge.
  const Rgb lit = At(camera->WorldToScreenPoint({8, 0, 10}));
  const Rgb shadowed = At(camera->WorldToScreenPoint({0, 0, 11.5f}));
  EXPECT_GT(lit.r, 240);
  EXPECT_LT(shadowed.r, 150) << "no shadow under the slab";
  // The ambient colour is what shadowed white shows.
  EXPECT_TRUE(IsColour(shadowed, {102, 102, 102}, 12));
}

TEST_F(PixelTest, DemoSceneRendersAndWritesAPng) {
  World demo;
  BuildDemoScene(demo);
  for (int i = 0; i < 30; ++i) demo.Step(1.0f / 30);
  const auto dir = std::filesystem::temp_directory_path() / "ql_render_test";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "demo.png").string();
  std::string error;
  SnapshotOptions o;
  ASSERT_TRUE(RenderWorldToPng(demo, path, o, &error)) << error;
  EXPECT_GT(std::filesystem::file_size(path), 10000u);
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));
  // A file in a folder that does not exist fails with its name in the message.
  EXPECT_FALSE(RenderWorldToPng(demo, (dir / "missing" / "x.png").string(), o, &error));
  EXPECT_NE(error.find("x.png"), std::string::npos) << error;
}

// The sky is drawn last among opaque things, at the far plane: it must show only where
// nothing else was drawn, and everything in front of it must still show.
TEST_F(PixelTest, SkyFillsOnlyWhatSurfacesLeaveOpen) {
  Box({0, 0, 20}, {6, 6, 1}, Colored({1, 0, 0, 1}));
  Box({0, 0, 900}, {2000, 200, 1}, Colored({0, 0, 0, 1}));  // just inside the far plane
  Render();
  EXPECT_TRUE(IsColour(At(camera->WorldToScreenPoint({0, 0, 20})), {255, 0, 0}));
  EXPECT_TRUE(IsColour(At(2, kH / 2), {0, 0, 0})) << "a far surface is not hidden by the sky";
  EXPECT_GT(At(kW / 2, kH - 1).b, 240) << "the sky above";
}

TEST_F(PixelTest, WaterShowsItsColourWithRipplesOfFoam) {
  camera->GetTransform().SetPosition({0, 40, 0});
  camera->GetTransform().SetEulerAngles({60, 0, 0});
  auto water = std::make_shared<Material>(ShaderKind::Water);
  water->SetColor("_Color", {0, 0.2f, 0.8f, 1});
  water->SetColor("_FoamColor", {1, 1, 1, 1});
  water->SetFloat("_WaveScale", 4);
  SceneObject& o = world.CreateObject("Sea");
  o.GetTransform().SetPosition({0, 0, 40});
  o.GetTransform().SetLocalScale({40, 1, 40});
  auto& r = o.AddComponent<MeshRenderer>();
  r.SetShape(MeshShape::Plane);
  r.SetSharedMaterial(water);
  Render();
  int sea = 0, foam = 0;
  for (int y = 0; y < kH / 3; ++y) {
    for (int x = 0; x < kW; ++x) {
      const Rgb p = At(x, y);
      if (p.b > p.r + 60) ++sea;
      if (p.r > 90) ++foam;  // the sea has no red; the foam is white
    }
  }
  const int pixels = kW * (kH / 3);
  EXPECT_GT(sea, pixels / 2) << "the lower third should be mostly sea";
  EXPECT_GT(foam, pixels / 100) << "no foam lines: the ripples are missing";
  EXPECT_LT(foam, pixels / 2) << "foam everywhere: the ripples are wrong";
}

// The windowed game draws straight into the window; the picture must be the one a target of
// the renderer's own holds, with and without multisampling.
TEST_F(PixelTest, DrawingIntoTheWindowGivesTheSamePictureAsItsOwnTarget) {
  Box({0, 0, 20}, {6, 6, 6}, Colored({1, 0, 0, 1}, ShaderKind::Lit));
  RenderScene& scene = RenderScene::Of(world);
  for (int samples : {0, 4}) {
    std::vector<std::uint8_t> own, window;
    for (bool toWindow : {false, true}) {
      GlRendererOptions o;
      o.msaaSamples = samples;
      o.drawToWindow = toWindow;
      GlRenderer renderer(o);
      renderer.SetTargetSize(64, 64);  // the test context's window
      scene.SetBackend(&renderer);
      renderer.RenderFrame(world);
      (toWindow ? window : own) = renderer.ReadPixels();
      scene.SetBackend(nullptr);
    }
    ASSERT_EQ(own.size(), 64u * 64u * 4u);
    EXPECT_TRUE(own == window) << samples << " samples";
  }
}

// ---- batched draws ----

// A scene to draw both ways; the fixture's camera looks along +Z from the origin.
struct BatchScene {
  const char* name;
  void (*build)(World& world);
};

void PrintTo(const BatchScene& c, std::ostream* out) {
  *out << c.name;
}

void AddSun(World& world) {
  SceneObject& sun = world.CreateObject("Sun");
  sun.GetTransform().SetEulerAngles({50, -35, 0});
  auto& light = sun.AddComponent<DirectionalLight>();
  light.SetShadowStrength(0.6f);
}

MeshRenderer& AddShape(World& world, MeshShape shape, const Vec3& at, const Vec3& scale,
                       std::shared_ptr<Material> material) {
  SceneObject& o = world.CreateObject("Shape");
  o.GetTransform().SetPosition(at);
  o.GetTransform().SetLocalScale(scale);
  auto& r = o.AddComponent<MeshRenderer>();
  r.SetShape(shape);
  r.SetSharedMaterial(std::move(material));
  return r;
}

class BatchedPixels : public PixelTest, public ::testing::WithParamInterface<BatchScene> {};

// Batches change the number of calls, never the picture: the same frame drawn with one call
// a draw and with batches must match pixel for pixel.
TEST_P(BatchedPixels, MatchOneCallADraw) {
  GetParam().build(world);
  RenderScene& scene = RenderScene::Of(world);
  for (int samples : {0, 4}) {
    std::vector<std::uint8_t> pictures[2];
    int calls[2] = {0, 0};
    for (bool batched : {false, true}) {
      GlRendererOptions o;
      o.msaaSamples = samples;
      o.batchDraws = batched;
      GlRenderer renderer(o);
      renderer.SetTargetSize(kW, kH);
      scene.SetBackend(&renderer);
      renderer.RenderFrame(world);
      pictures[batched] = renderer.ReadPixels();
      calls[batched] = renderer.Stats().meshCalls + renderer.Stats().shadowCalls;
      EXPECT_GT(renderer.Stats().meshDraws, 0);
      scene.SetBackend(nullptr);
    }
    ASSERT_EQ(pictures[0].size(), static_cast<std::size_t>(kW * kH * 4));
    EXPECT_LT(calls[1], calls[0]) << "nothing was batched: the case shows nothing";
    std::size_t differing = 0;
    for (std::size_t i = 0; i < pictures[0].size(); ++i)
      differing += pictures[0][i] != pictures[1][i];
    EXPECT_EQ(differing, 0u) << samples << " samples: bytes differ between batched and not";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, BatchedPixels,
    ::testing::Values(
        // Figures of several colours on their rigs, lit and shadowed, over a floor.
        BatchScene{"FiguresInARow",
                   [](World& world) {
                     AddSun(world);
                     auto floor = std::make_shared<Material>(ShaderKind::Lit);
                     AddShape(world, MeshShape::Box, {0, -10, 60}, {80, 2, 80}, floor);
                     for (int i = 0; i < 4; ++i) {
                       FigureLook look;
                       look.top = {0.2f * static_cast<float>(i), 0.5f,
                                   1 - 0.2f * static_cast<float>(i), 1};
                       BuildBlockFigure(world, look,
                                        {-15.0f + 10.0f * static_cast<float>(i), -9,
                                         40.0f + 6.0f * static_cast<float>(i)},
                                        30.0f * static_cast<float>(i));
                     }
                   }},
        // One shared material recoloured by overrides, overlapping at several depths, with
        // mirrored copies among them (their winding flips).
        BatchScene{"OverlappingRecolouredAndMirroredBoxes",
                   [](World& world) {
                     AddSun(world);
                     auto shared = std::make_shared<Material>(ShaderKind::Lit);
                     for (int i = 0; i < 8; ++i) {
                       const float f = static_cast<float>(i);
                       MeshRenderer& r =
                           AddShape(world, i % 3 == 0 ? MeshShape::Sphere : MeshShape::Box,
                                    {-6 + 1.7f * f, 0.8f * f - 3, 30 - 2.5f * f},
                                    {i % 2 ? -3.0f : 3.0f, 3, 3}, shared);
                       r.Overrides().SetColor("_Color", {f / 8, 1 - f / 8, 0.5f, 1});
                     }
                   }},
        // Glass in front of batched boxes, and water under them.
        BatchScene{"GlassAndWaterOverBatches",
                   [](World& world) {
                     AddSun(world);
                     auto water = std::make_shared<Material>(ShaderKind::Water);
                     water->SetColor("_Color", {0, 0.3f, 0.7f, 1});
                     AddShape(world, MeshShape::Plane, {0, -6, 60}, {20, 1, 20}, water);
                     auto crate = std::make_shared<Material>(ShaderKind::Lit);
                     crate->SetColor("_Color", {0.8f, 0.6f, 0.3f, 1});
                     for (int i = 0; i < 6; ++i)
                       AddShape(world, MeshShape::Box,
                                {-8 + 3.0f * static_cast<float>(i), -3,
                                 25 + 4.0f * static_cast<float>(i)},
                                {2, 2, 2}, crate);
                     auto glass = std::make_shared<Material>(ShaderKind::Transparent);
                     glass->SetColor("_Color", {0.7f, 0.9f, 1, 0.6f});
                     AddShape(world, MeshShape::Box, {0, 0, 15}, {10, 8, 0.3f}, glass);
                     AddShape(world, MeshShape::Box, {3, 1, 18}, {6, 6, 0.3f}, glass);
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ql
