/*
 * Shows a group of levels as a row of islands, plus a fill that glides toward its target. Start
 * places the current level's picture, marks the finished islands and numbers the labels; after
 * that each Update moves the numerator one step and hands the ratio to ShowFill for the derived
 * gauge to draw. Authored calls reach the setters through ReceiveCall, which parses their text
 * argument.
 */
#include "game/hero/island_gauge.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/log.h"
#include "engine/platform/charconv.h"
#include "engine/ui/text_label.h"
#include "game/flow/game_controller.h"

namespace ql {
namespace {

SceneObject* StrokeOf(SceneObject* picture) {
  if (!picture) return nullptr;
  Transform* stroke = picture->GetTransform().Find("Stroke");
  return stroke ? &stroke->Object() : nullptr;
}

SceneObject* ChildOf(SceneObject* parent, int index) {
  if (!parent || parent->GetTransform().ChildCount() <= index) return nullptr;
  return &parent->GetTransform().Child(index)->Object();
}

}  // namespace

void IslandGauge::Awake() {
  island1Stroke = StrokeOf(islands.empty() ? nullptr : islands.front().Get());
  currentLevelStroke = StrokeOf(currentLevel.Get());
}

void IslandGauge::Start() {
  if (const GameController* controller = GameController::Instance())
    currentLevelNumber = controller->CurrentLevelNumber();
  const int n = currentLevelNumber;
  // If a group had 5 levels, level 7 would give k = 2: the picture goes to sibling index 1 and one
  // island is marked finished.
  const int k = n % kLevelsPerGroup;
  if (SceneObject* current = currentLevel.Get()) {
    // The last level of a group has k = 0: its picture takes the row's last slot.
    if (k == 0)
      current->GetTransform().SetAsLastSibling();
    else
      current->GetTransform().SetSiblingIndex(k - 1);
  }
  // On a group's first level no island is finished yet, so only the two strokes are switched.
  if (k == 1) {
    if (SceneObject* s = island1Stroke.Get()) s->SetActive(true);
    if (SceneObject* s = currentLevelStroke.Get()) s->SetActive(false);
  } else {
    // On a group's last level (k = 0) every other level of the group is finished: all
    // islands are marked, whatever the kind of gauge.
    const int finished = k == 0 ? static_cast<int>(islands.size()) : k - 1;
    for (int i = 0; i < std::min(finished, static_cast<int>(islands.size())); ++i) {
      if (SceneObject* mark = ChildOf(islands[static_cast<std::size_t>(i)].Get(), 1))
        mark->SetActive(true);
    }
  }
  // Labels follow sibling order, so this runs after the picture has taken its slot. With 5 levels
  // per group and n = 7 this is 1, so sibling 0 reads 6 and sibling 4 reads 10.
  const int firstOfGroup = (n - 1) % kLevelsPerGroup;
  for (const Ref<SceneObject>& island : islands) {
    SceneObject* o = island.Get();
    // A null island yields no label, so o is dereferenced below only when it is set.
    SceneObject* labelObject = ChildOf(o, 2);
    TextLabel* label = labelObject ? labelObject->GetInChildren<TextLabel>(true) : nullptr;
    if (label) label->SetText(std::to_string(n + o->GetTransform().SiblingIndex() - firstOfGroup));
  }
  ShowLevel(n);
}

void IslandGauge::Update() {
  // The clamp lets the last step land exactly on the target instead of swinging around it.
  numerator += std::clamp(numeratorTarget - numerator, -kMaxStepPerFrame, kMaxStepPerFrame);
  if (denominator == 0) return;  // nothing sensible to show until a denominator is set
  ShowFill(numerator / denominator);
}

// True means the operation's name was recognized, even when its argument is refused with a warning
// and the gauge stays unchanged.
bool IslandGauge::ReceiveCall(std::string_view operation,
                              const std::vector<std::string>& arguments) {
  void (IslandGauge::*setter)(float) = nullptr;
  if (operation == "SetDenominator") setter = &IslandGauge::SetDenominator;
  if (operation == "SetNumerator") setter = &IslandGauge::SetNumerator;
  if (operation == "IncrementNumeratorBy") setter = &IslandGauge::IncrementNumeratorBy;
  if (!setter) return false;
  float value = 0;
  const std::string_view text = arguments.empty() ? std::string_view() : arguments.front();
  const auto [end, error] = FloatFromChars(text.data(), text.data() + text.size(), value);
  // The whole text must be one finite number, so "12abc" is refused because parsing stops before
  // its end.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      !std::isfinite(value)) {
    Log::Warning("{} on \"{}\" needs one number, not \"{}\"", operation, Object().Name(), text);
    return true;
  }
  (this->*setter)(value);
  return true;
}

}  // namespace ql
