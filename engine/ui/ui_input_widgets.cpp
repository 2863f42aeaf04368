// Widgets that take keyboard or long pointer input: text field, dropdown, scroll view.
#include <algorithm>
#include <cmath>

#include "engine/ui/font_library.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/ui_draw_context.h"
#include "engine/ui/ui_dropdown.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_text_field.h"

namespace ql {

namespace {
std::string Encode(std::u32string_view s) {
  std::string out;
  for (char32_t c : s) AppendUtf8(out, c);
  return out;
}
bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }
}  // namespace

// ---- text field ----

void UiTextField::DeclareFields(FieldList<UiTextField>& f) {
  f.Inherit<UiWidget>()
      .Add("text", &UiTextField::text)
      .Add("contentType", &UiTextField::contentType)
      .Add("characterLimit", &UiTextField::characterLimit)
      .Range(0, 100000)
      .Add("textLabel", &UiTextField::textLabel)
      .Add("placeholder", &UiTextField::placeholder)
      .Add("caretColor", &UiTextField::caretColor);
}

// Inserts the input into current at the caret, one code point at a time, and moves the caller's
// caret past what was accepted. Rejected characters are dropped while the rest goes on, so "1a2"
// in a digits-only field becomes "12". Text already in current is not checked again.
std::u32string UiTextField::Filtered(std::u32string_view input, std::u32string current, int& caret) const {
  caret = std::clamp(caret, 0, static_cast<int>(current.size()));
  for (char32_t c : input) {
    // Control characters (newlines, tabs) and undecodable bytes never enter a one-line field.
    if (c < 0x20 || c == 0x7F || c == 0xFFFD) continue;
    // The limit counts code points, not bytes, and 0 means no limit. Nothing later in the input
    // could fit either, hence break and not continue.
    if (characterLimit > 0 && static_cast<int>(current.size()) >= characterLimit) break;
    if (contentType != TextContent::Any) {
      const bool minusFirst = !current.empty() && current[0] == '-';
      if (caret == 0 && minusFirst) continue;  // nothing goes before the sign
      bool ok = IsDigit(c);
      // A minus is accepted only as the very first character and only once: typed after the 5 of
      // "5" it is dropped.
      if (c == '-') ok = caret == 0 && !minusFirst;
      // One decimal point at most: "1.2.3" ends up as "1.23".
      if (c == '.' && contentType == TextContent::Decimal) ok = current.find(U'.') == std::u32string::npos;
      if (!ok) continue;
    }
    current.insert(current.begin() + caret, c);
    ++caret;
  }
  return current;
}

// The common end of all text changes. The caret is stored even when the text stays the same, and
// the callback comes last, so a handler sees the new text and caret together.
void UiTextField::Replace(std::u32string next, int caret, bool notify) {
  std::string encoded = Encode(next);
  caret_ = std::clamp(caret, 0, static_cast<int>(next.size()));
  if (encoded == text) return;
  text = std::move(encoded);
  if (notify) onValueChanged.Invoke(text);
}

void UiTextField::SetText(std::string_view value) {
  int caret = 0;
  // Filtering starts from an empty string, so the value replaces the old text and the caret ends
  // behind the last accepted character.
  Replace(Filtered(DecodeUtf8(value), {}, caret), caret, true);
}

void UiTextField::SetTextWithoutNotify(std::string_view value) {
  int caret = 0;
  Replace(Filtered(DecodeUtf8(value), {}, caret), caret, false);
}

void UiTextField::InsertText(std::string_view utf8) {
  // Works on a copy of the caret, which Filtered clamps and advances; Replace then stores it.
  // Caret positions count code points, so the text is decoded before anything is inserted.
  int caret = caret_;
  Replace(Filtered(DecodeUtf8(utf8), DecodeUtf8(text), caret), caret, true);
}

void UiTextField::PressKey(UiKey key) {
  std::u32string current = DecodeUtf8(text);
  const int size = static_cast<int>(current.size());
  // The text field is public and may have become shorter since the caret was stored, so the caret
  // is clamped before it is used as an index.
  int caret = std::clamp(caret_, 0, size);
  switch (key) {
    case UiKey::Backspace:
      if (caret > 0) {
        current.erase(current.begin() + caret - 1);
        Replace(std::move(current), caret - 1, true);
      }
      return;
    case UiKey::Delete:
      if (caret < size) {
        current.erase(current.begin() + caret);
        Replace(std::move(current), caret, true);
      }
      return;
    case UiKey::Left: caret_ = std::max(0, caret - 1); return;
    case UiKey::Right: caret_ = std::min(size, caret + 1); return;
    case UiKey::Home: caret_ = 0; return;
    case UiKey::End: caret_ = size; return;
    case UiKey::Enter:
    case UiKey::Escape: EndEdit(); return;
  }
}

void UiTextField::Focus() {
  if (focused_) return;
  // With a UiSystem the focus change goes through it, and this method touches neither the flag nor
  // the caret. The local branch serves a world without that service and puts the caret at the end
  // of the text.
  if (auto* ui = GetWorld().Service<UiSystem>()) {
    ui->SetFocus(this);
  } else {
    focused_ = true;
    caret_ = static_cast<int>(DecodeUtf8(text).size());
  }
}

void UiTextField::EndEdit() {
  if (!focused_) return;
  // The second pass must find that FocusedField() no longer returns this field; otherwise this
  // method and SetFocus would call each other without end.
  if (auto* ui = GetWorld().Service<UiSystem>(); ui && ui->FocusedField() == this) {
    ui->SetFocus(nullptr);  // comes back here through the service
    return;
  }
  // Cleared before the callback, so a handler that calls EndEdit again returns at once and the
  // event is not repeated.
  focused_ = false;
  onEndEdit.Invoke(text);
}

void UiTextField::OnDisable() {
  UiWidget::OnDisable();
  EndEdit();
}

void UiTextField::UiClick(UiSystem&, const UiPointerEvent&) {
  if (IsInteractable()) Focus();
}

void UiTextField::UiLayout(UiSystem&) {
  if (TextLabel* label = textLabel.Get(); label && label->text != text) label->text = text;
  // The hint shows while the text is empty and the field is not focused. Its tint alpha is
  // overwritten at each layout, so another value set there does not last.
  if (UiGraphic* hint = placeholder.Get()) hint->widgetTint.a = text.empty() && !focused_ ? 1.0f : 0.0f;
}

void UiTextField::UiDraw(UiDrawContext& ctx) {
  TextLabel* label = textLabel.Get();
  if (!focused_ || !label || !label->Object().ActiveInHierarchy()) return;
  // Visible during the first half of each second of unscaled time.
  if (std::fmod(GetWorld().Time().UnscaledTime(), 1.0) >= 0.5) return;  // blink
  const TextLayoutResult& layout = label->Layout();
  // An index beyond the label's last caret position is drawn at that last position.
  const int caret = std::clamp(caret_, 0, static_cast<int>(layout.caretX.size()) - 1);
  const auto rect = UiLocalRect(label->Object());
  float x = layout.caretX[caret], top = layout.caretTop[caret];
  if (layout.glyphs.empty()) {
    // An empty text: where the alignment would put the first character.
    const float width = rect[1].x - rect[0].x;
    x = label->align == TextAlign::Center ? width * 0.5f : label->align == TextAlign::Right ? width : 0;
  }
  const float height = layout.lineHeight;
  // Label space to this object's space.
  const Transform& from = label->GetTransform();
  const Transform& to = GetTransform();
  // Takes a point measured right and down from the label's top left corner and goes through world
  // space, so the label may have a different position or scale from the field.
  auto map = [&](float bx, float by) {
    const Vec3 world = from.TransformPoint(Vec3(rect[0].x + bx, rect[1].y - by, 0));
    return Vec2(to.InverseTransformPoint(world));
  };
  // The caret is 6 % of the font size wide but at least 2 units: size 20 gives 2, size 50 gives 3.
  // The two corners are sorted afterwards, since FillRect is given a minimum and a maximum.
  const Vec2 a = map(x, top + height), b = map(x + std::max(2.0f, label->fontSize * 0.06f), top);
  ctx.FillRect(glm::min(a, b), glm::max(a, b), caretColor);
}

// ---- dropdown ----

void UiDropdown::DeclareFields(FieldList<UiDropdown>& f) {
  f.Inherit<UiWidget>()
      .Add("options", &UiDropdown::options)
      .Add("value", &UiDropdown::value)
      .Add("captionLabel", &UiDropdown::captionLabel)
      .Add("listColor", &UiDropdown::listColor)
      .Add("selectedColor", &UiDropdown::selectedColor)
      .Add("itemTextColor", &UiDropdown::itemTextColor);
}

// An empty list also gives 0, so an index from here still needs a check for empty options before
// it is used.
int UiDropdown::Clamped(int index) const {
  if (options.empty()) return 0;
  return std::clamp(index, 0, static_cast<int>(options.size()) - 1);
}

void UiDropdown::SetValue(int index) {
  // Clamping comes before the comparison, so with three options and value 2, SetValue(9) changes
  // nothing and does not notify.
  index = Clamped(index);
  if (index == value) return;
  value = index;
  onValueChanged.Invoke(index);
}

void UiDropdown::SetValueWithoutNotify(int index) { value = Clamped(index); }

void UiDropdown::SetOptions(std::vector<std::string> texts) {
  options = std::move(texts);
  // The selection is kept by index, not by text, and moves to the last option if the list became
  // shorter. No callback fires, even if the selected text is now different.
  value = Clamped(value);
}

void UiDropdown::AddOptions(const std::vector<std::string>& texts) {
  options.insert(options.end(), texts.begin(), texts.end());
}

void UiDropdown::ClearOptions() {
  options.clear();
  value = 0;
}

bool UiDropdown::IsOpen() const {
  // The open state lives in the UiSystem, not in the dropdown, so without that service a dropdown
  // counts as closed.
  auto* ui = GetWorld().Service<UiSystem>();
  return ui && ui->OpenDropdownList() == this;
}

void UiDropdown::Open() {
  if (auto* ui = GetWorld().Service<UiSystem>(); ui && !options.empty()) ui->OpenDropdown(this);
}

void UiDropdown::Close() {
  // The check keeps this dropdown from closing a list that belongs to another one.
  if (IsOpen()) GetWorld().Service<UiSystem>()->OpenDropdown(nullptr);
}

void UiDropdown::OnDisable() {
  UiWidget::OnDisable();
  Close();
}

void UiDropdown::UiLayout(UiSystem&) {
  // Both options and value are public, so a direct write may leave the index out of range; it must
  // be corrected before options[value] is read.
  value = Clamped(value);
  if (TextLabel* caption = captionLabel.Get()) {
    // Both cases yield a temporary string, and binding it to the reference keeps it alive until
    // the end of the block.
    const std::string& shown = options.empty() ? std::string() : options[value];
    if (caption->text != shown) caption->text = shown;
  }
}

void UiDropdown::UiClick(UiSystem&, const UiPointerEvent&) {
  if (!IsInteractable()) return;
  if (IsOpen()) {
    Close();
  } else {
    Open();
  }
}

// ---- scroll view ----

void ScrollView::DeclareFields(FieldList<ScrollView>& f) {
  f.Inherit<UiWidget>()
      .Add("content", &ScrollView::content)
      .Add("viewport", &ScrollView::viewport)
      .Add("wheelStep", &ScrollView::wheelStep)
      .Range(0, 10000)
      .Add("inertia", &ScrollView::inertia)
      .Add("decelerationRate", &ScrollView::decelerationRate)
      .Range(0, 1);
}

UiRect* ScrollView::Viewport() const { return viewport ? viewport.Get() : Object().Get<UiRect>(); }

// Measures in the viewport's space how far the content reaches past the view's top and bottom;
// negative values are gaps. A view 100 high with content 300 high, aligned at the top, gives
// overTop 0 and underBottom 200. On false the outputs are not written.
bool ScrollView::Extents(float& overTop, float& underBottom, float& contentHeight, float& viewHeight) const {
  UiRect* c = content.Get();
  UiRect* v = Viewport();
  if (!c || !v) return false;
  const auto view = v->LocalRect();
  const auto box = c->LocalRect();
  // Content corners in the viewport's space.
  const Transform& ct = c->GetTransform();
  const Transform& vt = v->GetTransform();
  const float top = vt.InverseTransformPoint(ct.TransformPoint(Vec3(0, box[1].y, 0))).y;
  const float bottom = vt.InverseTransformPoint(ct.TransformPoint(Vec3(0, box[0].y, 0))).y;
  overTop = top - view[1].y;
  underBottom = view[0].y - bottom;
  contentHeight = top - bottom;
  viewHeight = view[1].y - view[0].y;
  return true;
}

void ScrollView::ScrollBy(float dy) {
  float overTop, underBottom, ch, vh;
  if (!Extents(overTop, underBottom, ch, vh)) return;
  // Positive movement shifts the content up. With overTop 0 and underBottom 200 the range is 0 to
  // 200, so -30 becomes 0 and 500 becomes 200. Content shorter than the view gets a single allowed
  // value, the one that aligns its top with the view's top.
  const float lower = -overTop;
  const float upper = std::max(lower, underBottom);
  const float move = std::clamp(dy, lower, upper);
  if (move == 0) return;
  UiRect* c = content.Get();
  // Viewport units to the content parent's units (usually the same object).
  const Transform* parent = c->GetTransform().Parent();
  const Transform& vt = Viewport()->GetTransform();
  Vec2 delta(0, move);
  if (parent && parent != &vt) {
    // Converting two points and subtracting them removes the translation, leaving the pure
    // movement in the parent's units.
    const Vec3 a = parent->InverseTransformPoint(vt.TransformPoint(Vec3(0)));
    const Vec3 b = parent->InverseTransformPoint(vt.TransformPoint(Vec3(0, move, 0)));
    delta = Vec2(b - a);
  }
  c->SetAnchoredPosition(c->AnchoredPosition() + delta);
}

float ScrollView::VerticalPosition() const {
  float overTop, underBottom, ch, vh;
  // 1 is the top and 0 the bottom; content that fits counts as being at the top. With content 300,
  // view 100 and overTop 50, the result is 1 - 50 / 200 = 0.75.
  if (!Extents(overTop, underBottom, ch, vh) || ch <= vh) return 1;
  return std::clamp(1 - overTop / (ch - vh), 0.0f, 1.0f);
}

void ScrollView::SetVerticalPosition(float position) {
  float overTop, underBottom, ch, vh;
  if (!Extents(overTop, underBottom, ch, vh)) return;
  const float range = std::max(0.0f, ch - vh);
  // The wanted overTop minus the present one is the distance to move. Position 0 with a range of
  // 200 and overTop 50 scrolls by 150.
  ScrollBy((1 - std::clamp(position, 0.0f, 1.0f)) * range - overTop);
}

float ScrollView::ScreenToViewportDy(Vec2 screenDelta) const {
  UiRect* v = Viewport();
  if (!v) return 0;
  const Transform& t = v->GetTransform();
  // Subtracting the converted origin leaves a distance, independent of where the viewport stands.
  return t.InverseTransformPoint(Vec3(screenDelta, 0)).y - t.InverseTransformPoint(Vec3(0)).y;
}

void ScrollView::UiBeginDrag(UiSystem&, const UiPointerEvent&) {
  dragging_ = true;
  velocity_ = 0;
}

void ScrollView::UiDrag(UiSystem&, const UiPointerEvent& e) {
  if (!IsInteractable()) return;
  const float dy = ScreenToViewportDy(e.delta);
  ScrollBy(dy);
  // The floor of one millisecond keeps a tiny or zero frame time from producing an enormous speed.
  const float dt = std::max(GetWorld().Time().UnscaledDeltaTime(), 1e-3f);
  // Averages the old speed with this event's, which smooths jitter. From rest, 10 units in 0.02 s
  // is 500 per second, so 250 is stored.
  velocity_ = velocity_ * 0.5f + dy / dt * 0.5f;
}

void ScrollView::UiEndDrag(UiSystem&, const UiPointerEvent&) {
  dragging_ = false;
  if (!inertia) velocity_ = 0;
}

void ScrollView::UiWheel(UiSystem&, float notches) {
  if (!IsInteractable()) return;
  // Stops a running glide, which would otherwise carry on after the wheel step.
  velocity_ = 0;
  ScrollBy(-notches * wheelStep);  // wheel up shows what lies above
}

void ScrollView::Update() {
  if (dragging_ || velocity_ == 0) return;
  const float dt = GetWorld().Time().UnscaledDeltaTime();
  float before, under, ch, vh;
  if (!Extents(before, under, ch, vh)) return;
  // The extents are taken before and after this call because ScrollBy does not report how much of
  // the movement the clamp let through.
  ScrollBy(velocity_ * dt);
  float after;
  Extents(after, under, ch, vh);
  if (std::abs(after - before) < std::abs(velocity_ * dt) * 0.5f) velocity_ = 0;  // hit an end
  // Raising the rate to the frame time makes the slowdown independent of the frame rate. A rate of
  // 0.25 leaves half the speed after half a second and a quarter after one; a rate of 1 never
  // slows. The cut-off below ends the tail, which would otherwise approach zero without reaching
  // it.
  velocity_ *= std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
  if (std::abs(velocity_) < 1) velocity_ = 0;
}

}  // namespace ql
