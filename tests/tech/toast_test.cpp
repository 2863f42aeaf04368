/*
 * Checks short on-screen messages in a real world with tweens and a 1080x1920 interface, advanced
 * in fixed frames. Open builds the world and its services; the tests then ask ToastManager for
 * toasts and inspect the objects, their fade and their removal. The manager is reached through
 * static calls and so outlives a world, which is why Forget runs before one is replaced or torn
 * down. The last test uses the same world for the rectangle reset.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/assets/named_assets.h"
#include "engine/core/log.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_system.h"
#include "game/register_game_types.h"
#include "game/tech/rect_transform_extended.h"
#include "game/tech/toast_manager.h"

namespace ql::KestrelPackages::Tech::UI {
namespace {

// A world with tweens and the interface on a 1080x1920 screen, whose assets loadable by
// name come from a data folder (the game's own unless a test points elsewhere).
struct ToastWorld : ::testing::Test {
  // One sixty-fourth is exact in binary, so summing frames adds no rounding error to the times
  // checked below.
  static constexpr float kFrame = 1.0f / 64;
  std::unique_ptr<World> world;
  std::unique_ptr<AssetLibrary> library;
  UiSystem* ui = nullptr;

  // A test may call this again to swap the data folder. Forget comes first so that the manager
  // keeps nothing of the world about to be replaced.
  void Open(const std::filesystem::path& data) {
    RegisterUiTypes();
    RegisterGameTypes();
    ToastManager::Forget();
    world = std::make_unique<World>();
    library = std::make_unique<AssetLibrary>(*world, data);
    world->AddService(std::make_unique<NamedAssets>(*library));
    world->AddService(std::make_unique<TweenSystem>(*world));
    ui = &world->AddService(std::make_unique<UiSystem>(*world));
    ui->SetScreenSize(1080, 1920);
  }
  void SetUp() override { Open(QL_SOURCE_DATA_DIR); }
  // Members are destroyed in reverse order, so without the explicit reset the library would go
  // before the world whose NamedAssets service was built on it.
  void TearDown() override {
    ToastManager::Forget();
    world.reset();
  }
  // Stops at the frame nearest to the wanted time: for 0.05 s the limit is about 0.042 s, passed
  // by the third frame at 0.046875 s. Counting unscaled time lets the loop end even when the time
  // scale is 0.
  void RunFor(double seconds) {
    const double end = world->Time().UnscaledTime() + seconds - kFrame / 2;
    while (world->Time().UnscaledTime() < end) world->Step(kFrame);
  }
  static float AlphaOf(Toast& toast) { return toast.Get<FadeGroup>()->alpha; }
};

TEST_F(ToastWorld, AToastShowsTheMessageInTheBandOverEverything) {
  Toast* toast = ToastManager::NewToast("No video available");
  ASSERT_NE(toast, nullptr);
  EXPECT_EQ(toast->Message(), "No video available");
  EXPECT_EQ(toast->Duration(), 0.5f) << "the authored data is loaded by name";
  EXPECT_EQ(ToastManager::Toasts(), std::vector<Toast*>{toast});

  UiCanvas* canvas = ToastManager::GetCanvas();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->Object().Name(), "ToastCanvas");
  EXPECT_EQ(canvas->Object().Layer(), 5);
  EXPECT_EQ(canvas->sortingOrder, 20);
  const CanvasScaler* scaler = canvas->Get<CanvasScaler>();
  ASSERT_NE(scaler, nullptr);
  EXPECT_EQ(scaler->referenceResolution, Vec2(1080, 1920));
  EXPECT_EQ(scaler->matchWidthOrHeight, 1);

  SceneObject& object = toast->Object();
  EXPECT_EQ(object.Name(), "Toast | No video available");
  EXPECT_EQ(object.GetTransform().Parent(), &canvas->Object().GetTransform());
  const UiImage* background = object.Get<UiImage>();
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->type, ImageType::Sliced);
  EXPECT_NE(background->sprite, nullptr);
  const TextLabel* label = object.GetTransform().Find("Message")->Object().Get<TextLabel>();
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->bestFit);
  EXPECT_EQ(label->bestFitMin, 30);
  EXPECT_EQ(label->bestFitMax, 50);
  EXPECT_EQ(label->align, TextAlign::Center);
  EXPECT_EQ(label->verticalAlign, TextVerticalAlign::Middle);

  ui->Layout();
  // Corner 0 is the bottom left and corner 2 the top right, with y pointing up. The band spans 20%
  // to 80% of the width and 75% to 85% of the height.
  const auto band = object.Get<UiRect>()->ScreenCorners();
  EXPECT_NEAR(band[0].x, 216, 0.5f);
  EXPECT_NEAR(band[0].y, 1440, 0.5f);
  EXPECT_NEAR(band[2].x, 864, 0.5f);
  EXPECT_NEAR(band[2].y, 1632, 0.5f);
  const auto text = label->Get<UiRect>()->ScreenCorners();
  EXPECT_NEAR(text[0].x, 216 + 0.05f * 648, 0.5f);
  EXPECT_NEAR(text[2].y, 1440 + 0.9f * 192, 0.5f);
}

TEST_F(ToastWorld, ItFadesInAndOutOnRealTimeWhileTheGameIsFrozenThenLeaves) {
  world->Time().SetTimeScale(0);
  Toast* toast = ToastManager::NewToast("Saved");
  ASSERT_NE(toast, nullptr);
  // The raw pointer dangles once the toast has left, so the final check goes through this Ref.
  const Ref<Toast> ref(toast);
  int hidden = 0;
  toast->OnToastHide.Add([&] { ++hidden; });
  EXPECT_EQ(AlphaOf(*toast), 0);
  // The waits round to whole frames, so the checks fall at about 0.047, 0.109, 0.563, 0.641 and
  // 0.734 s: part way in, full, still full, part way out, gone.
  RunFor(0.05);
  EXPECT_NEAR(AlphaOf(*toast), 0.5f, 0.17f);
  RunFor(0.07);
  EXPECT_EQ(AlphaOf(*toast), 1);
  RunFor(0.45);
  EXPECT_EQ(AlphaOf(*toast), 1) << "held for the data's 0.5 s";
  RunFor(0.08);
  EXPECT_LT(AlphaOf(*toast), 1);
  EXPECT_GT(AlphaOf(*toast), 0);
  RunFor(0.1);
  EXPECT_EQ(hidden, 1);
  EXPECT_TRUE(ToastManager::Toasts().empty());
  EXPECT_TRUE(ref.IsEmpty()) << "the toast's object is destroyed";
}

TEST_F(ToastWorld, TwoToastsShareTheCanvasAndEachLeavesOnItsOwn) {
  Toast* first = ToastManager::NewToast("one");
  RunFor(0.3);
  Toast* second = ToastManager::NewToast("two");
  EXPECT_EQ(first->Object().GetTransform().Parent(), second->Object().GetTransform().Parent());
  EXPECT_EQ(ToastManager::Toasts(), (std::vector<Toast*>{first, second}));
  // The second toast was made at about 0.297 s. Now, at 0.797 s, the first has had time to leave
  // while the second is only 0.5 s old and still held.
  RunFor(0.5);
  EXPECT_EQ(ToastManager::Toasts(), std::vector<Toast*>{second});
  RunFor(0.5);
  EXPECT_TRUE(ToastManager::Toasts().empty());
}

TEST_F(ToastWorld, ANewSceneGetsANewCanvasAndTheOldToastsAreForgotten) {
  world->SetSceneBuilder([](World&, int) {});
  ASSERT_NE(ToastManager::NewToast("before"), nullptr);
  const Ref<UiCanvas> before(ToastManager::GetCanvas());
  // Nothing in this test calls Forget, so the manager has to drop the old scene's toasts by
  // itself.
  world->LoadSceneNow(1);
  world->Step(kFrame);
  EXPECT_TRUE(before.IsEmpty()) << "the canvas belongs to its scene";
  EXPECT_TRUE(ToastManager::Toasts().empty());
  Toast* after = ToastManager::NewToast("after");
  ASSERT_NE(after, nullptr);
  EXPECT_NE(ToastManager::GetCanvas(), nullptr);
  EXPECT_EQ(ToastManager::Toasts(), std::vector<Toast*>{after});
}

TEST_F(ToastWorld, MissingDataLogsItsErrorTwiceAndShowsNothing) {
  // mkdtemp writes the chosen name over the X characters, so this has to be a writable array.
  char pattern[] = "/tmp/ql-toast-XXXXXX";
  const std::filesystem::path empty = mkdtemp(pattern);
  Open(empty);
  LogCapture log;
  EXPECT_EQ(ToastManager::NewToast("lost"), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error,
                      "ToastData is missing, generate a new one here : "
                      "KestrelPackages/ToastManager/CreateToastData"),
            2);
  EXPECT_EQ(world->FindByName("ToastCanvas"), nullptr);
  EXPECT_TRUE(ToastManager::Toasts().empty());
  std::filesystem::remove_all(empty);
}

TEST_F(ToastWorld, ResetMakesARectangleFillItsAnchorBox) {
  SceneObject& canvas = world->CreateObject("canvas");
  canvas.AddComponent<UiCanvas>();
  canvas.AddComponent<CanvasScaler>().matchWidthOrHeight = 1;
  SceneObject& object = world->CreateObject("rect", &canvas);
  UiRect& rect = object.AddComponent<UiRect>();
  // Reset keeps the anchors, which give the corners below: 0.25 and 0.75 of 1080 are 270 and 810,
  // 0.5 of 1920 is 960. Pivot, size, position and rotation start off their reset values, so one
  // left alone would show.
  rect.SetAnchors(Vec2(0.25f, 0.5f), Vec2(0.75f, 1));
  rect.pivot = Vec2(0, 1);
  rect.sizeDelta = Vec2(40, -30);
  rect.SetAnchoredPosition(Vec2(12, 7));
  object.GetTransform().SetLocalEulerAngles(Vec3(0, 0, 30));
  RectTransformExtended::Reset(rect);
  ui->Layout();
  EXPECT_EQ(rect.pivot, Vec2(0.5f));
  EXPECT_EQ(rect.sizeDelta, Vec2(0));
  EXPECT_EQ(rect.AnchoredPosition(), Vec2(0));
  EXPECT_EQ(rect.OffsetMin(), Vec2(0));
  EXPECT_EQ(rect.OffsetMax(), Vec2(0));
  const auto corners = rect.ScreenCorners();
  EXPECT_NEAR(corners[0].x, 270, 0.5f);
  EXPECT_NEAR(corners[0].y, 960, 0.5f);
  EXPECT_NEAR(corners[2].x, 810, 0.5f);
  EXPECT_NEAR(corners[2].y, 1920, 0.5f);
}

}  // namespace
}  // namespace ql::KestrelPackages::Tech::UI
