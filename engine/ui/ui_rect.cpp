/*
 * Computes rectangles from anchors, pivot and size, and keeps each object's anchored position in
 * step with its transform. Sizes are found by climbing the parents until a root canvas or the top
 * of the tree. Layout writes the transform and remembers what it wrote; a differing value found
 * later is taken as a move from outside and becomes the new anchored position. The anchored
 * position is therefore read through its accessor, which picks up such a move first.
 */
#include "engine/ui/ui_rect.h"

#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_system.h"

namespace ql {

namespace {
const UiCanvas* RootCanvasOn(const SceneObject& object) {
  const UiCanvas* canvas = object.Get<UiCanvas>();
  return canvas && canvas->IsRoot() ? canvas : nullptr;
}
const SceneObject* ParentOf(const SceneObject& object) {
  const Transform* parent = object.GetTransform().Parent();
  return parent ? &parent->Object() : nullptr;
}
Vec2 ScreenOf(const SceneObject& object) {
  if (auto* ui = object.GetWorld().Service<UiSystem>()) return ui->ScreenSize();
  // Fallback size for a world without a UiSystem.
  return Vec2(1080, 1920);
}
}  // namespace

void UiRect::DeclareFields(FieldList<UiRect>& f) {
  f.Add("anchorMin", &UiRect::anchorMin)
      .Add("anchorMax", &UiRect::anchorMax)
      .Add("pivot", &UiRect::pivot)
      .Add("anchoredPosition", &UiRect::anchoredPosition)
      .Add("sizeDelta", &UiRect::sizeDelta);
}

Vec2 UiRectSize(const SceneObject& object) {
  if (const UiCanvas* canvas = RootCanvasOn(object)) return canvas->Size();
  const SceneObject* parent = ParentOf(object);
  const UiRect* rect = object.Get<UiRect>();
  const Vec2 parentSize = parent ? UiRectSize(*parent) : ScreenOf(object);
  if (!rect) return parentSize;
  // The anchors take a share of the parent and sizeDelta is added to it. Anchors 0 and 1 in a
  // parent 400 wide with sizeDelta -20 give 380; with equal anchors sizeDelta is the size itself.
  return (rect->anchorMax - rect->anchorMin) * parentSize + rect->sizeDelta;
}

Vec2 UiRectPivot(const SceneObject& object) {
  if (RootCanvasOn(object)) return Vec2(0.5f);
  const UiRect* rect = object.Get<UiRect>();
  return rect ? rect->pivot : Vec2(0.5f);
}

std::array<Vec2, 2> UiLocalRect(const SceneObject& object) {
  const Vec2 size = UiRectSize(object);
  const Vec2 pivot = UiRectPivot(object);
  // The pivot is the local origin. Size (100, 50) with pivot (0.5, 0) spans (-50, 0) to (50, 50).
  return {-pivot * size, (Vec2(1) - pivot) * size};
}

Vec2 UiRect::AnchorReference(const UiSystem* ui) const {
  const SceneObject* parent = ParentOf(Object());
  if (!parent) return Vec2(0);
  // Uses the rectangle the UiSystem holds for the parent, if it has one, which saves climbing the
  // tree again.
  const std::array<Vec2, 2>* walked = ui ? ui->LayoutRectOf(*parent) : nullptr;
  const auto parentRect = walked ? *walked : UiLocalRect(*parent);
  const Vec2 parentSize = parentRect[1] - parentRect[0];
  const Vec2 boxMin = parentRect[0] + anchorMin * parentSize;
  const Vec2 boxMax = parentRect[0] + anchorMax * parentSize;
  // The pivot picks a point inside the anchor box. A parent from -50 to 50 with anchors 0 and 1
  // and pivot 0.25 gives -25.
  return boxMin + (boxMax - boxMin) * pivot;
}

void UiRect::SyncFromTransform() const {
  // Until a position has been written there is nothing to compare the transform with.
  if (!synced_) return;
  const Vec3& local = Object().GetTransform().LocalPosition();
  if (local.x != writtenLocal_.x || local.y != writtenLocal_.y) {
    // Someone moved the transform (a tween, a script): that is the new anchored position.
    const_cast<UiRect*>(this)->anchoredPosition = Vec2(local) - anchorRef_;
    writtenLocal_ = Vec2(local);
  }
}

Vec2 UiRect::AnchoredPosition() const {
  SyncFromTransform();
  return anchoredPosition;
}

void UiRect::SetAnchoredPosition(Vec2 position) {
  // Brings writtenLocal_ up to date first; the new position then replaces whatever was picked up.
  SyncFromTransform();
  anchoredPosition = position;
  if (synced_) {
    Transform& t = Object().GetTransform();
    writtenLocal_ = anchorRef_ + position;
    t.SetLocalPosition(Vec3(writtenLocal_, t.LocalPosition().z));
  }
}

void UiRect::UiLayout(UiSystem& ui) {
  if (RootCanvasOn(Object())) return;  // the canvas pins its own transform
  // Must run while anchorRef_ still holds the value behind the last write. With the new reference,
  // a resized parent would shift the computed anchored position of a moved object.
  SyncFromTransform();
  anchorRef_ = AnchorReference(&ui);
  Transform& t = Object().GetTransform();
  const Vec2 want = anchorRef_ + anchoredPosition;
  const Vec3& local = t.LocalPosition();
  // Leaves an unchanged transform alone, and keeps z, which layout does not control.
  if (local.x != want.x || local.y != want.y) t.SetLocalPosition(Vec3(want, local.z));
  writtenLocal_ = want;
  synced_ = true;
}

void UiRect::OnEnable() {
  // Before its first layout a rectangle cannot tell a script's move of its transform from
  // where the transform happened to be, and the layout would put it back; placed now, any
  // later move is a move.
  if (synced_ || RootCanvasOn(Object())) return;
  anchorRef_ = AnchorReference(GetWorld().Service<UiSystem>());
  writtenLocal_ = anchorRef_ + anchoredPosition;
  Transform& t = Object().GetTransform();
  t.SetLocalPosition(Vec3(writtenLocal_, t.LocalPosition().z));
  synced_ = true;
}

Vec2 UiRect::Size() const {
  return UiRectSize(Object());
}

void UiRect::SetSize(Vec2 size) {
  const SceneObject* parent = ParentOf(Object());
  const Vec2 parentSize = parent ? UiRectSize(*parent) : Vec2(0);
  // Solves the size formula for sizeDelta: a width of 200 in a parent of 300 with anchors 0 and 1
  // gives -100.
  sizeDelta = size - (anchorMax - anchorMin) * parentSize;
}

// Offsets are the distances of the rectangle's corners from the matching corners of the anchor
// box.
Vec2 UiRect::OffsetMin() const {
  return AnchoredPosition() - sizeDelta * pivot;
}
Vec2 UiRect::OffsetMax() const {
  return AnchoredPosition() + sizeDelta * (Vec2(1) - pivot);
}

void UiRect::SetOffsetMin(Vec2 offset) {
  // Read before sizeDelta changes, since it depends on it; this keeps the opposite corner in
  // place. With max 50 and a new min of 10, sizeDelta becomes 40 and, at pivot 0.5, the position
  // 30.
  const Vec2 max = OffsetMax();
  sizeDelta = max - offset;
  SetAnchoredPosition(offset + sizeDelta * pivot);
}

void UiRect::SetOffsetMax(Vec2 offset) {
  const Vec2 min = OffsetMin();
  sizeDelta = offset - min;
  SetAnchoredPosition(min + sizeDelta * pivot);
}

std::array<Vec2, 2> UiRect::LocalRect() const {
  return UiLocalRect(Object());
}

std::array<Vec2, 4> UiRect::ScreenCorners() const {
  const auto r = LocalRect();
  const Transform& t = Object().GetTransform();
  auto at = [&](float x, float y) { return Vec2(t.TransformPoint(Vec3(x, y, 0))); };
  // Order: bottom left, top left, top right, bottom right, in local terms with y up.
  return {at(r[0].x, r[0].y), at(r[0].x, r[1].y), at(r[1].x, r[1].y), at(r[1].x, r[0].y)};
}

}  // namespace ql
