/*
 * Runs the interface from input to draw lists. Input is queued as it arrives and handled at the
 * start of a frame: a hit test finds the front object under the pointer, and the event goes to the
 * nearest component at or above it that wants it. Each press is remembered by pointer id, so later
 * moves and the release reach the component that took the press. Layout runs top-down before hit
 * tests and before drawing, so both see current rectangles. Drawing walks the root canvases twice,
 * first to prepare fonts and then to fill one ImGui list per canvas, with the open dropdown in a
 * last list above them.
 */
#include "engine/ui/ui_system.h"

#include <imgui_internal.h>
#include <stb/stb_image.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/ui/fade_group.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_draw_context.h"
#include "engine/ui/ui_dropdown.h"
#include "engine/ui/ui_rect.h"

namespace ql {

namespace {
// A press that travels further than this (in points) becomes a drag of the scroll view.
constexpr float kDragThreshold = 10;

template <class Fn>
void ForUiComponents(const SceneObject& object, Fn&& fn) {
  // The loop goes by index and rereads the size, so it holds no iterator that a callback adding a
  // component could invalidate.
  const auto& components = object.Components();
  for (std::size_t i = 0; i < components.size(); ++i) {
    auto* c = ComponentCast<UiComponent>(components[i].get());
    if (c && c->IsLive()) fn(*c);
  }
}

bool PointInside(const SceneObject& object, Vec2 screenPoint) {
  // Testing in the object's own space makes rotated and scaled rectangles work with a plain
  // comparison. Points exactly on an edge count as inside.
  const Vec3 local = object.GetTransform().InverseTransformPoint(Vec3(screenPoint, 0));
  const auto rect = UiLocalRect(object);
  return local.x >= rect[0].x && local.x <= rect[1].x && local.y >= rect[0].y && local.y <= rect[1].y;
}

// Scroll views clip their viewport's children.
bool Clips(const SceneObject& object) {
  const UiRect* rect = object.Get<UiRect>();
  if (!rect) return false;
  if (const ScrollView* view = object.Get<ScrollView>(); view && view->Viewport() == rect) return true;
  // Only the object itself and its direct parent are searched for a scroll view, so a viewport
  // must be the view's own object or an immediate child of it to clip.
  const Transform* parent = object.GetTransform().Parent();
  if (!parent) return false;
  const ScrollView* view = parent->Object().Get<ScrollView>();
  return view && view->viewport.Get() == rect;
}
}  // namespace

UiSystem::UiSystem(World& world, std::string fontPath)
    : world_(world), fonts_(std::make_unique<FontLibrary>(std::move(fontPath))),
      sharedData_(std::make_unique<ImDrawListSharedData>()) {
  sharedData_->SetCircleTessellationMaxError(0.3f);
  // Canvases enabled before the service existed register themselves from now on; take the
  // ones already live once.
  for (UiCanvas* canvas : world_.FindAll<UiCanvas>()) AddCanvas(*canvas);
}

UiSystem::~UiSystem() = default;

void UiSystem::SetScreenSize(int pixelWidth, int pixelHeight, float pixelsPerPoint) {
  // At least one pixel each way keeps the screen size from being zero, and a ratio that is not
  // positive falls back to 1.
  screen_ = Vec2(std::max(pixelWidth, 1), std::max(pixelHeight, 1));
  pixelsPerPoint_ = pixelsPerPoint > 0 ? pixelsPerPoint : 1;
}

// Turns window points counted from the top left into pixels counted from the bottom left. With 2
// pixels per point and a screen 1000 pixels high, (100, 50) becomes (200, 900).
Vec2 UiSystem::FromWindow(Vec2 p) const { return Vec2(p.x * pixelsPerPoint_, screen_.y - p.y * pixelsPerPoint_); }

// ---- input queue ----

void UiSystem::PointerDown(std::int64_t id, Vec2 p) { queue_.push_back({Event::Down, id, p, 0, {}, {}}); }
void UiSystem::PointerMove(std::int64_t id, Vec2 p) { queue_.push_back({Event::Move, id, p, 0, {}, {}}); }
void UiSystem::PointerUp(std::int64_t id, Vec2 p) { queue_.push_back({Event::Up, id, p, 0, {}, {}}); }
void UiSystem::Wheel(Vec2 p, float notches) { queue_.push_back({Event::WheelEvent, 0, p, notches, {}, {}}); }
void UiSystem::TextInput(std::string_view utf8) { queue_.push_back({Event::Text, 0, {}, 0, std::string(utf8), {}}); }
void UiSystem::Key(UiKey key) { queue_.push_back({Event::KeyEvent, 0, {}, 0, {}, key}); }

void UiSystem::DispatchEvents() {
  // Handlers may queue more input (tests do); those wait for the next dispatch.
  std::vector<Event> events;
  events.swap(queue_);
  for (const Event& e : events) {
    switch (e.kind) {
      case Event::Down: HandleDown(e); break;
      case Event::Move: HandleMove(e); break;
      case Event::Up: HandleUp(e); break;
      case Event::WheelEvent: HandleWheel(e); break;
      case Event::Text:
        // The focus is read for each event, so a press earlier in the same batch decides which
        // field gets the text after it.
        if (UiTextField* field = focused_.Get()) field->InsertText(e.text);
        break;
      case Event::KeyEvent:
        if (UiTextField* field = focused_.Get()) field->PressKey(e.key);
        break;
    }
  }
}

// Events go first because each hit test does its own layout; the layout after them takes in what
// the handlers changed.
void UiSystem::OnFrameBegin(World&) {
  DispatchEvents();
  Layout();
}

void UiSystem::OnSceneUnloading(World&) {
  presses_.clear();
  queue_.clear();
  dropdown_ = nullptr;
  // The focus is dropped directly and not through SetFocus, so no onEndEdit listener runs while
  // the scene is being unloaded.
  if (focused_) {
    focused_ = nullptr;
    if (textInputHook) textInputHook(false);
  }
}

// ---- focus and the dropdown list ----

void UiSystem::SetFocus(UiTextField* field) {
  UiTextField* previous = focused_.Get();
  if (previous == field) return;
  // The focus moves before the old field's listeners run, so they already see the new state and
  // may set the focus themselves.
  focused_ = field;
  if (previous) {
    previous->focused_ = false;
    previous->onEndEdit.Invoke(previous->text);
  }
  // An onEndEdit listener may have moved the focus elsewhere, so the field is marked only if it
  // still holds it.
  if (field && focused_.Get() == field) {
    field->focused_ = true;
    // The caret counts decoded characters, not bytes: a text of one two-byte character puts it at
    // 1.
    field->caret_ = static_cast<int>(DecodeUtf8(field->text).size());
  }
  // The hook hears only of changes between no focus and some focus. Going from one field straight
  // to another does not call it.
  if (textInputHook && (previous != nullptr) != (focused_.Get() != nullptr)) textInputHook(focused_.Get() != nullptr);
}

void UiSystem::OpenDropdown(UiDropdown* dropdown) { dropdown_ = dropdown; }

// ---- layout and hit tests ----

void UiSystem::AddCanvas(UiCanvas& canvas) {
  canvases_.emplace_back(&canvas);
}

void UiSystem::RemoveCanvas(UiCanvas& canvas) {
  // Entries whose canvas is already gone are swept out along with the given one.
  std::erase_if(canvases_, [&](const Ref<UiCanvas>& c) { return !c || c.Get() == &canvas; });
}

const std::vector<UiCanvas*>& UiSystem::RootCanvases() {
  // Rebuilt from the registry on every call (a canvas may change its order or parent), but
  // never while a caller is still walking the previous list.
  if (rootsWalks_ > 0) return roots_;
  // The result is a shared member that the next call rewrites, so a caller that runs component
  // code while walking it must raise rootsWalks_ or take a copy.
  roots_.clear();
  for (const Ref<UiCanvas>& ref : canvases_) {
    UiCanvas* canvas = ref.Get();
    if (canvas && canvas->IsLive() && canvas->IsRoot()) roots_.push_back(canvas);
  }
  // Lowest order comes first, so it is drawn first and hit-tested last. The stable sort keeps
  // canvases of equal order in the order they were registered.
  std::stable_sort(roots_.begin(), roots_.end(), [](const UiCanvas* a, const UiCanvas* b) {
    return a->sortingOrder < b->sortingOrder;
  });
  return roots_;
}

// The layout walk: top-down, each object's rectangle worked out once from its parent's.
struct UiLayoutWalk {
  static void Tree(SceneObject& object, UiSystem& ui) {
    if (!object.ActiveInHierarchy() || object.IsDestroyed()) return;
    // Components lay out before the children are visited, and the rectangle below is taken after
    // them, so children see the size their parent has just been given.
    ForUiComponents(object, [&](UiComponent& c) { c.UiLayout(ui); });
    const auto& children = object.GetTransform().Children();
    if (children.empty()) return;
    const SceneObject* outerParent = ui.layoutParent_;
    const std::array<Vec2, 2> outerRect = ui.layoutParentRect_;
    const std::array<Vec2, 2> rect = RectOf(object, ui);
    for (std::size_t i = 0; i < children.size(); ++i) {
      // Set again for every child: a child's walk sets it for its own children.
      ui.layoutParent_ = &object;
      ui.layoutParentRect_ = rect;
      Tree(children[i]->Object(), ui);
    }
    // The outer values are put back so that the caller's parent rectangle holds again once this
    // subtree is done.
    ui.layoutParent_ = outerParent;
    ui.layoutParentRect_ = outerRect;
  }

  // The object's local rectangle, from its parent's when the walk has that at hand.
  static std::array<Vec2, 2> RectOf(const SceneObject& object, const UiSystem& ui) {
    const Transform* parent = object.GetTransform().Parent();
    const std::array<Vec2, 2>* parentRect = parent ? ui.LayoutRectOf(parent->Object()) : nullptr;
    const UiCanvas* canvas = object.Get<UiCanvas>();
    // A root canvas does not take its size from a parent, and without a parent rectangle at hand
    // the size is worked out by UiLocalRect.
    if (!parentRect || (canvas && canvas->IsRoot())) return UiLocalRect(object);
    const Vec2 parentSize = (*parentRect)[1] - (*parentRect)[0];
    const UiRect* rect = object.Get<UiRect>();
    if (!rect) return {-Vec2(0.5f) * parentSize, Vec2(0.5f) * parentSize};
    // With a parent of 400 by 200, anchors (0, 0) to (1, 0) and a size delta of (-20, 30), the
    // size is (380, 30). A pivot of (0.5, 0) then gives corners (-190, 0) and (190, 30).
    const Vec2 size = (rect->anchorMax - rect->anchorMin) * parentSize + rect->sizeDelta;
    return {-rect->pivot * size, (Vec2(1) - rect->pivot) * size};
  }
};

namespace {

// Visits objects in drawing order and overwrites found at each match, so the object drawn last,
// which lies in front, wins. Children beat their parent and later siblings beat earlier ones.
void HitTree(SceneObject& object, Vec2 p, SceneObject*& found) {
  if (!object.ActiveInHierarchy() || object.IsDestroyed()) return;
  for (FadeGroup* group : object.GetAll<FadeGroup>()) {
    // An enabled group that does not block input takes its whole subtree out of the test, so the
    // pointer reaches what lies behind.
    if (group->Enabled() && !group->blocksInput) return;
  }
  // The point is tested at most once per object, and only if the object is a target or clips,
  // which saves the inverse transform for the others.
  bool inside = false, tested = false;
  auto isInside = [&] {
    if (!tested) inside = PointInside(object, p), tested = true;
    return inside;
  };
  bool target = false;
  ForUiComponents(object, [&](UiComponent& c) { target |= c.UiIsHitTarget(); });
  if (target && isInside()) found = &object;
  // Children scrolled out of a viewport are not drawn there, so they must not be hit there either.
  if (Clips(object) && !isInside()) return;
  for (Transform* child : object.GetTransform().Children()) HitTree(child->Object(), p, found);
}
}  // namespace

void UiSystem::Layout() {
  const auto& canvases = RootCanvases();
  // While this is raised, a component that asks for the root canvases during its layout gets the
  // same list and does not rebuild the one being walked.
  ++rootsWalks_;
  for (std::size_t i = 0; i < canvases.size(); ++i)
    UiLayoutWalk::Tree(canvases[i]->Object(), *this);
  --rootsWalks_;
}

UiSystem::Hit UiSystem::HitTest(Vec2 p) {
  Layout();
  Hit hit;
  // An open list captures the pointer everywhere, even away from its options; dropdownItem is then
  // -1 and no object is reported.
  if (UiDropdown* dropdown = dropdown_.Get(); dropdown && dropdown->IsLive()) {
    hit.overDropdownList = true;
    hit.dropdownItem = DropdownItemAt(p, *dropdown);
    return hit;
  }
  dropdown_ = nullptr;
  const auto& canvases = RootCanvases();
  // Goes from the highest sorting order down and stops at the first canvas with a hit, so the
  // front canvas hides those behind it.
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    if (!(*it)->receivesInput) continue;
    SceneObject* found = nullptr;
    HitTree((*it)->Object(), p, found);
    if (found) {
      hit.object = found;
      return hit;
    }
  }
  return hit;
}

SceneObject* UiSystem::ElementAt(Vec2 p) { return HitTest(p).object; }

bool UiSystem::IsOverInterface(Vec2 p) {
  const Hit hit = HitTest(p);
  return hit.object || hit.overDropdownList;
}

// Climbs from the hit object to the first one with a component that takes presses, so pressing a
// label inside a button reaches the button. The root canvas is still searched, but nothing above
// it. A null hit gives null.
UiComponent* UiSystem::PressTargetFor(SceneObject* hit) const {
  for (SceneObject* o = hit; o;) {
    UiComponent* found = nullptr;
    ForUiComponents(*o, [&](UiComponent& c) {
      if (!found && c.UiTakesPress()) found = &c;
    });
    if (found) return found;
    if (const UiCanvas* canvas = o->Get<UiCanvas>(); canvas && canvas->IsRoot()) break;
    Transform* parent = o->GetTransform().Parent();
    o = parent ? &parent->Object() : nullptr;
  }
  return nullptr;
}

// ---- pointer routing ----

void UiSystem::HandleDown(const Event& e) {
  const Hit hit = HitTest(e.position);
  Press press;
  press.pressPosition = press.lastPosition = e.position;
  if (hit.overDropdownList) {
    // The open list takes every press: an option selects, anything else closes it.
    UiDropdown* dropdown = dropdown_.Get();
    // The list is closed before the value is set, so a list opened as a result of SetValue stays
    // open.
    dropdown_ = nullptr;
    if (dropdown && hit.dropdownItem >= 0) dropdown->SetValue(hit.dropdownItem);
    // Stored without targets, so the rest of this gesture does nothing to what lies under the
    // list.
    presses_[e.pointer] = press;
    return;
  }
  UiComponent* target = PressTargetFor(hit.object);
  if (UiTextField* field = focused_.Get(); field && target != field) SetFocus(nullptr);
  press.target = target;
  // The nearest live scroll view is remembered even when a button inside it takes the press, so
  // that a longer move can still turn into scrolling.
  for (SceneObject* o = hit.object; o;) {
    if (ScrollView* view = o->Get<ScrollView>(); view && view->IsLive()) {
      press.dragTarget = static_cast<UiComponent*>(view);
      break;
    }
    Transform* parent = o->GetTransform().Parent();
    o = parent ? &parent->Object() : nullptr;
  }
  presses_[e.pointer] = press;
  if (target) target->UiPointerDown(*this, {e.pointer, e.position, e.position, Vec2(0)});
}

void UiSystem::HandleMove(const Event& e) {
  auto it = presses_.find(e.pointer);
  if (it == presses_.end()) return;
  Press& press = it->second;
  // The last value is the travel since the previous event, so it must be worked out before
  // lastPosition is overwritten.
  const UiPointerEvent ev{e.pointer, e.position, press.pressPosition, e.position - press.lastPosition};
  press.lastPosition = e.position;
  UiComponent* target = press.target.Get();
  // A target that drags by itself, such as a slider, keeps the whole gesture, and the scroll view
  // around it does not move.
  if (target && target->UiTakesDrag()) {
    target->UiDrag(*this, ev);
    return;
  }
  UiComponent* dragTarget = press.dragTarget.Get();
  // The threshold is in points: at 2 pixels per point the pointer must travel more than 20 pixels
  // from where it was pressed. Once dragging, coming back near the start does not end it.
  if (!press.dragging && dragTarget &&
      glm::length(e.position - press.pressPosition) > kDragThreshold * pixelsPerPoint_) {
    press.dragging = true;
    if (target && target != dragTarget) {
      target->UiPressCancelled(*this);
      // With the target cleared, the release can no longer click the component whose press was
      // cancelled.
      press.target = nullptr;
    }
    dragTarget->UiBeginDrag(*this, ev);
  }
  if (press.dragging && dragTarget) dragTarget->UiDrag(*this, ev);
}

void UiSystem::HandleUp(const Event& e) {
  auto it = presses_.find(e.pointer);
  if (it == presses_.end()) return;
  const Press press = it->second;
  // The press is copied and erased before any handler runs, so handlers find this pointer already
  // released.
  presses_.erase(it);
  const UiPointerEvent ev{e.pointer, e.position, press.pressPosition, e.position - press.lastPosition};
  if (press.dragging) {
    if (UiComponent* drag = press.dragTarget.Get()) drag->UiEndDrag(*this, ev);
    return;
  }
  UiComponent* target = press.target.Get();
  if (!target) return;
  target->UiPointerUp(*this, ev);
  if (press.target.Get() != target) return;  // destroyed by its own handler
  // A click needs the release to land on the component that was pressed. The hit test is made
  // afresh because UiPointerUp may have changed the interface.
  const Hit hit = HitTest(e.position);
  if (!hit.overDropdownList && PressTargetFor(hit.object) == target) target->UiClick(*this, ev);
}

void UiSystem::HandleWheel(const Event& e) {
  const Hit hit = HitTest(e.position);
  // The nearest component that takes the wheel gets it. Over an open dropdown list there is no hit
  // object, so the wheel does nothing.
  for (SceneObject* o = hit.object; o;) {
    UiComponent* wheel = nullptr;
    ForUiComponents(*o, [&](UiComponent& c) {
      if (!wheel && c.UiTakesWheel()) wheel = &c;
    });
    if (wheel) {
      wheel->UiWheel(*this, e.amount);
      return;
    }
    Transform* parent = o->GetTransform().Parent();
    o = parent ? &parent->Object() : nullptr;
  }
}

// ---- sprites ----

void UiSystem::ResolveSprite(Sprite& sprite) {
  if (sprite.resolved) return;
  // Marked before the attempt, so a picture that cannot be read is warned about once and not tried
  // again on each use.
  sprite.resolved = true;
  if (sprite.image.empty()) return;
  const std::filesystem::path path = dataDirectory_ / sprite.image;
  int width = 0, height = 0, channels = 0;
  // stbi_info reads the size without decoding the pixels.
  if (!stbi_info(path.string().c_str(), &width, &height, &channels) || width <= 0 || height <= 0) {
    Log::Warning("sprite picture {} cannot be read; drawing a plain colour", path.string());
    return;
  }
  // Ids are the index plus one, which leaves 0 for no picture. Sprites cut from the same file
  // share one id.
  auto [it, added] = textureIds_.try_emplace(path.string(), static_cast<int>(textures_.size()) + 1);
  if (added) textures_.push_back(path);
  sprite.textureId = it->second;
  const Vec2 size(static_cast<float>(width), static_cast<float>(height));
  // The rectangle is x, y, width, height in picture pixels; without a positive size the whole
  // picture is used. In a 128 by 64 picture, (32, 0, 32, 64) gives coordinates from (0.25, 0) to
  // (0.5, 1).
  if (sprite.rect.z > 0 && sprite.rect.w > 0) {
    sprite.uvMin = Vec2(sprite.rect.x, sprite.rect.y) / size;
    sprite.uvMax = Vec2(sprite.rect.x + sprite.rect.z, sprite.rect.y + sprite.rect.w) / size;
    sprite.pixelSize = Vec2(sprite.rect.z, sprite.rect.w);
  } else {
    sprite.uvMin = Vec2(0);
    sprite.uvMax = Vec2(1);
    sprite.pixelSize = size;
  }
}

std::filesystem::path UiSystem::TexturePath(ImTextureID id) const {
  // Reverses the numbering of ResolveSprite: id 1 is entry 0, and id 0 or an unknown id gives an
  // empty path.
  const auto index = reinterpret_cast<std::intptr_t>(id) - 1;
  if (index < 0 || index >= static_cast<std::intptr_t>(textures_.size())) return {};
  return textures_[static_cast<std::size_t>(index)];
}

// ---- drawing ----

namespace {
float PixelScaleOf(const Transform& t) {
  const Mat4& m = t.LocalToWorld();
  // The first column's length is the number of pixels one local unit covers along x. The lower
  // bound keeps an object scaled to zero from giving a scale of 0.
  return std::max(glm::length(Vec3(m[0])), 1e-6f);
}

void PrepareTree(SceneObject& object, UiDrawContext& ctx, float alpha, float& pixelScale) {
  if (!object.ActiveInHierarchy() || object.IsDestroyed()) return;
  for (FadeGroup* group : object.GetAll<FadeGroup>()) {
    if (group->Enabled()) alpha *= group->alpha;
  }
  // Skips invisible subtrees as the draw walk does, so nothing is prepared for objects that will
  // not be drawn.
  if (alpha <= 0) return;
  pixelScale = PixelScaleOf(object.GetTransform());
  ForUiComponents(object, [&](UiComponent& c) { c.UiPrepare(ctx); });
  for (Transform* child : object.GetTransform().Children()) PrepareTree(child->Object(), ctx, alpha, pixelScale);
}
}  // namespace

// The result points into lists_ and listPointers_, which are reused, so it holds only until the
// next call.
const ImDrawData& UiSystem::BuildDrawData() {
  Layout();
  // A copy: drawing runs widget hooks, and the walk below outlives them.
  drawCanvases_ = RootCanvases();
  const auto& canvases = drawCanvases_;
  UiDrawContext ctx(*this, *fonts_);
  for (UiCanvas* canvas : canvases) PrepareTree(canvas->Object(), ctx, 1, ctx.pixelScale_);

  // The open dropdown's option texts.
  std::vector<TextLayoutResult> items;
  UiDropdown* dropdown = dropdown_.Get();
  if (dropdown && !dropdown->IsLive()) dropdown = nullptr, dropdown_ = nullptr;
  if (dropdown) {
    const auto rect = UiLocalRect(dropdown->Object());
    const float height = rect[1].y - rect[0].y;
    const TextLabel* caption = dropdown->captionLabel.Get();
    TextLayoutOptions options;
    options.box = Vec2(std::max(0.0f, rect[1].x - rect[0].x - 20), height);
    // Without a caption to copy, the text is half as high as a row.
    options.fontSize = caption ? caption->fontSize : height * 0.5f;
    options.verticalAlign = TextVerticalAlign::Middle;
    options.wrap = false;
    const float scale = PixelScaleOf(dropdown->GetTransform());
    for (const std::string& option : dropdown->options) {
      std::vector<StyledChar> styled;
      for (char32_t c : DecodeUtf8(option)) styled.push_back({c, 1, dropdown->itemTextColor, false, -1});
      items.push_back(LayOutText(styled, options, *fonts_));
      // Sizes are noted in screen pixels, so 20 units at a scale of 1.5 count as 30. This must
      // come before PrepareFrame below.
      fonts_->NoteDrawSize(options.fontSize * scale);
    }
  }
  fonts_->PrepareFrame();

  ImFontAtlas& atlas = fonts_->Atlas();
  // Read only after PrepareFrame, so that the lists use the atlas as it stands for this frame.
  sharedData_->TexUvWhitePixel = atlas.TexUvWhitePixel;
  sharedData_->Font = const_cast<ImFont*>(&fonts_->Metrics());
  sharedData_->FontSize = FontLibrary::kMetricsSize;
  sharedData_->ClipRectFullscreen = ImVec4(0, 0, screen_.x, screen_.y);

  // One list for each canvas and one for the dropdown, which is added even when nothing is open.
  // Lists are kept between frames and their number does not shrink.
  const std::size_t listCount = canvases.size() + 1;
  while (lists_.size() < listCount) lists_.push_back(std::make_unique<ImDrawList>(sharedData_.get()));
  listPointers_.clear();
  const float screenHeight = screen_.y;

  // Walks one canvas: fading groups multiply alpha, geometry goes from local rectangle
  // space to window pixels through each object's transform, viewports clip children.
  std::function<void(SceneObject&, float)> draw = [&](SceneObject& object, float alpha) {
    if (!object.ActiveInHierarchy() || object.IsDestroyed()) return;
    for (FadeGroup* group : object.GetAll<FadeGroup>()) {
      if (group->Enabled()) alpha *= group->alpha;
    }
    if (alpha <= 0) return;
    ImDrawList& list = *ctx.list_;
    const Transform& t = object.GetTransform();
    const Mat4& m = t.LocalToWorld();
    ctx.alpha_ = alpha;
    ctx.pixelScale_ = PixelScaleOf(t);
    // Components draw in local units; remembering the count lets the loop below transform just the
    // vertices this object added.
    const int start = list.VtxBuffer.Size;
    ForUiComponents(object, [&](UiComponent& c) { c.UiDraw(ctx); });
    for (int i = start; i < list.VtxBuffer.Size; ++i) {
      ImDrawVert& v = list.VtxBuffer[i];
      const Vec4 w = m * Vec4(v.pos.x, v.pos.y, 0, 1);
      v.pos = ImVec2(w.x, screenHeight - w.y);
    }
    const bool clips = Clips(object);
    if (clips) {
      const auto rect = UiLocalRect(object);
      // ImGui clips to upright rectangles only, so a rotated viewport clips to the box around its
      // four corners.
      Vec2 lo(1e30f), hi(-1e30f);
      for (Vec2 corner : {rect[0], rect[1], Vec2(rect[0].x, rect[1].y), Vec2(rect[1].x, rect[0].y)}) {
        const Vec4 w = m * Vec4(corner, 0, 1);
        lo = glm::min(lo, Vec2(w.x, screenHeight - w.y));
        hi = glm::max(hi, Vec2(w.x, screenHeight - w.y));
      }
      // The last argument intersects with the clip already in force, so a nested viewport cannot
      // show anything outside the outer one. The object's own graphics were added earlier and are
      // not clipped by it.
      list.PushClipRect(ImVec2(lo.x, lo.y), ImVec2(hi.x, hi.y), true);
    }
    const auto& children = t.Children();
    for (std::size_t i = 0; i < children.size(); ++i) draw(children[i]->Object(), alpha);
    if (clips) list.PopClipRect();
  };

  auto begin = [&](ImDrawList& list) {
    list._ResetForNewFrame();
    // Lets a list hold more vertices than 16-bit indices can reach, provided the renderer applies
    // each command's vertex offset.
    list.Flags = ImDrawListFlags_AllowVtxOffset;
    list.PushClipRectFullScreen();
    list.PushTextureID(nullptr);
    ctx.list_ = &list;
    ctx.texture_ = nullptr;
  };
  for (std::size_t i = 0; i < canvases.size(); ++i) {
    begin(*lists_[i]);
    draw(canvases[i]->Object(), 1);
    listPointers_.push_back(lists_[i].get());
  }
  ImDrawList& overlay = *lists_[canvases.size()];
  begin(overlay);
  if (dropdown) {
    const Transform& t = dropdown->GetTransform();
    const Mat4& m = t.LocalToWorld();
    ctx.alpha_ = 1;
    ctx.pixelScale_ = PixelScaleOf(t);
    const auto rect = UiLocalRect(dropdown->Object());
    const float height = rect[1].y - rect[0].y;
    const int count = static_cast<int>(dropdown->options.size());
    // The list opens upwards if its lower end would fall below the screen. With the field's bottom
    // at 100 and four rows of 30, the end would be at -20, so it goes above.
    const bool above = (m * Vec4(rect[0].x, rect[0].y - height * count, 0, 1)).y < 0;
    const int start = overlay.VtxBuffer.Size;
    for (int i = 0; i < count; ++i) {
      // Option 0 is at the top either way. For a field from 0 to 30 with four rows opening
      // upwards, the tops are 150, 120, 90 and 60, and the last row ends at the field's top.
      const float top = above ? rect[1].y + height * (count - i) : rect[0].y - height * i;
      const Vec2 lo(rect[0].x, top - height), hi(rect[1].x, top);
      ctx.FillRect(lo, hi, i == dropdown->value ? dropdown->selectedColor : dropdown->listColor);
      ctx.Text(items[i], Vec2(rect[0].x + 10, top), dropdown->itemTextColor);
    }
    for (int i = start; i < overlay.VtxBuffer.Size; ++i) {
      ImDrawVert& v = overlay.VtxBuffer[i];
      const Vec4 w = m * Vec4(v.pos.x, v.pos.y, 0, 1);
      v.pos = ImVec2(w.x, screenHeight - w.y);
    }
  }
  listPointers_.push_back(&overlay);

  drawData_.Clear();
  drawData_.Valid = true;
  drawData_.CmdLists = listPointers_.data();
  drawData_.CmdListsCount = static_cast<int>(listPointers_.size());
  for (ImDrawList* list : listPointers_) {
    drawData_.TotalVtxCount += list->VtxBuffer.Size;
    drawData_.TotalIdxCount += list->IdxBuffer.Size;
  }
  drawData_.DisplayPos = ImVec2(0, 0);
  drawData_.DisplaySize = ImVec2(screen_.x, screen_.y);
  // Vertices are already in pixels, so the renderer must not scale them again.
  drawData_.FramebufferScale = ImVec2(1, 1);
  return drawData_;
}

// Has to place the rows exactly as the drawing in BuildDrawData does, including the choice of
// side, or presses would select a different option from the one shown.
int UiSystem::DropdownItemAt(Vec2 p, UiDropdown& dropdown) const {
  const Transform& t = dropdown.GetTransform();
  const Vec3 local = t.InverseTransformPoint(Vec3(p, 0));
  const auto rect = UiLocalRect(dropdown.Object());
  const float height = rect[1].y - rect[0].y;
  const int count = static_cast<int>(dropdown.options.size());
  // Also keeps the division by the height below from dividing by zero.
  if (height <= 0 || local.x < rect[0].x || local.x > rect[1].x) return -1;
  const bool above = (t.LocalToWorld() * Vec4(rect[0].x, rect[0].y - height * count, 0, 1)).y < 0;
  // Distance down from the top of the list. In an upward list whose top is at 150 with rows of 30,
  // a point at 115 gives 35, which is option 1.
  const float offset = above ? rect[1].y + height * count - local.y : rect[0].y - local.y;
  if (offset < 0) return -1;
  const int index = static_cast<int>(offset / height);
  // Past the last row counts as no option; for an upward list that includes the field itself.
  return index < count ? index : -1;
}

}  // namespace ql
