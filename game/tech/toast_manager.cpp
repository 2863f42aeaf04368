/*
 * Builds toasts on request and keeps track of those still showing. NewToast gets the look from the
 * asset, finds or makes the canvas, assembles the toast's objects under it and lists the result; a
 * callback takes it off the list when the toast hides. The canvas, the list and the loaded data
 * are static, so all calls share them until Forget drops them.
 */
#include "game/tech/toast_manager.h"

#include <algorithm>

#include "engine/assets/named_assets.h"
#include "engine/core/log.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "game/tech/rect_transform_extended.h"

namespace ql::KestrelPackages::Tech::UI {

namespace {

constexpr int kInterfaceLayer = 5;
constexpr const char* kMissingData =
    "ToastData is missing, generate a new one here : KestrelPackages/ToastManager/CreateToastData";

UiRect& FillBand(SceneObject& object, Vec2 anchorMin, Vec2 anchorMax) {
  UiRect& rect = object.AddComponent<UiRect>();
  rect.SetAnchors(anchorMin, anchorMax);
  RectTransformExtended::Reset(rect);
  return rect;
}

}  // namespace

std::shared_ptr<ToastData> ToastManager::GetToastData() {
  // A failed load leaves the pointer null, so the next call tries again; a successful one is kept
  // until Forget.
  if (!s_ToastData) {
    World* world = World::Current();
    if (NamedAssets* assets = world ? world->Service<NamedAssets>() : nullptr) {
      s_ToastData = assets->Load<ToastData>("ToastData");
    }
    if (!s_ToastData) Log::Error("{}", kMissingData);
  }
  return s_ToastData;
}

UiCanvas* ToastManager::GetCanvas() {
  // A canvas already marked destroyed counts as none, so no new toast is hung under it.
  if (UiCanvas* live = s_Canvas.Get(); live && !live->IsDestroyed()) return live;
  const std::shared_ptr<ToastData> data = GetToastData();
  // SetupCanvas dereferences the current world without a check, so a missing world has to be ruled
  // out here.
  if (!data || !World::Current()) return nullptr;
  return &SetupCanvas(data->m_OrderInLayer);
}

std::vector<Toast*> ToastManager::Toasts() {
  std::vector<Toast*> live;
  for (const Ref<Toast>& toast : s_Toasts) {
    if (Toast* t = toast.Get()) live.push_back(t);
  }
  return live;
}

void ToastManager::SetToasts(std::vector<Toast*> toasts) {
  s_Toasts.assign(toasts.begin(), toasts.end());
}

// Only lets go of the references: nothing here destroys the old canvas or its toasts, and the next
// toast makes a new canvas.
void ToastManager::Forget() {
  s_Canvas.Reset();
  s_Toasts.clear();
  s_ToastData.reset();
}

Toast* ToastManager::NewToast(const std::string& message) {
  const std::shared_ptr<ToastData> data = GetToastData();
  if (!data) {
    Log::Error("{}", kMissingData);
    return nullptr;
  }
  UiCanvas* canvas = GetCanvas();
  if (!canvas) return nullptr;
  Toast& toast = SetupToast(*canvas, message, *data);
  // Toasts that went with their scene leave no empty entries behind.
  std::erase_if(s_Toasts, [](const Ref<Toast>& t) { return t.IsEmpty(); });
  s_Toasts.emplace_back(toast);
  // If the list was replaced or cleared in the meantime, the toast matches no entry and only empty
  // ones go.
  toast.OnToastHide.Add([shown = Ref<Toast>(toast)] {
    std::erase_if(s_Toasts, [&](const Ref<Toast>& t) { return t.IsEmpty() || t == shown; });
  });
  return &toast;
}

UiCanvas& ToastManager::SetupCanvas(int orderInLayer) {
  SceneObject& root = World::Current()->CreateObject("ToastCanvas");
  root.SetLayer(kInterfaceLayer);
  UiCanvas& canvas = root.AddComponent<UiCanvas>();
  canvas.sortingOrder = orderInLayer;
  canvas.receivesInput = true;
  CanvasScaler& scaler = root.AddComponent<CanvasScaler>();
  scaler.mode = CanvasScaleMode::ScaleWithScreenSize;
  scaler.referenceResolution = Vec2(1080, 1920);
  scaler.matchWidthOrHeight = 1;
  s_Canvas = &canvas;
  return canvas;
}

Toast& ToastManager::SetupToast(UiCanvas& canvas, const std::string& message,
                                const ToastData& data) {
  World& world = canvas.GetWorld();
  SceneObject& object = world.CreateObject("Toast | " + message, &canvas.Object());
  object.SetLayer(kInterfaceLayer);
  FillBand(object, Vec2(0.2f, 0.75f), Vec2(0.8f, 0.85f));
  FadeGroup& group = object.AddComponent<FadeGroup>();
  UiImage& background = object.AddComponent<UiImage>();
  background.sprite = data.m_BackgroundImage;
  background.color = data.m_BackgroundColor;
  background.type = ImageType::Sliced;

  SceneObject& text = world.CreateObject("Message", &object);
  text.SetLayer(kInterfaceLayer);
  // Anchors are fractions of the parent: 90% of a band 60% wide is 54% of the canvas width, and
  // 80% of its 10% height is 8%.
  FillBand(text, Vec2(0.05f, 0.1f), Vec2(0.95f, 0.9f));
  TextLabel& label = text.AddComponent<TextLabel>();
  label.align = TextAlign::Center;
  label.verticalAlign = TextVerticalAlign::Middle;
  label.bestFit = true;
  label.bestFitMin = 30;
  label.bestFitMax = 50;
  label.color = data.m_FontColor;

  // Added last because Init takes the group and the label built above. Init runs before
  // SetMessage, as the toast holds no label until then.
  Toast& toast = object.AddComponent<Toast>();
  toast.Init(group, label, data.m_Duration);
  toast.SetMessage(message);
  return toast;
}

}  // namespace ql::KestrelPackages::Tech::UI
