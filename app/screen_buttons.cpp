/*
 * Finds a button for an automated player by testing the world's buttons in turn and returning the
 * centre of the first that passes: pressable, hardly faded, labelled as asked and on top at its
 * centre. The hit test comes last, after those that look at the button and its parents or
 * children.
 */
#include "app/screen_buttons.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/ui/fade_group.h"
#include "engine/ui/text_label.h"
#include "engine/ui/translated_text.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

namespace ql {
namespace {

// Fades multiply up the parents: two enabled groups at 0.5 give 0.25. Disabled groups are left
// out.
float FadedAlpha(const Transform& from) {
  float alpha = 1;
  for (const Transform* t = &from; t; t = t->Parent()) {
    for (const FadeGroup* group : t->Object().GetAll<FadeGroup>()) {
      if (group->Enabled()) alpha *= group->alpha;
    }
  }
  return alpha;
}

// By its words as authored, so the button is found in every language.
bool ShowsLabel(const SceneObject& button, const std::vector<std::string_view>& labels) {
  auto listed = [&](std::string_view text) {
    return std::find(labels.begin(), labels.end(), text) != labels.end();
  };
  for (const TextLabel* label : button.GetAllInChildren<TextLabel>()) {
    const TranslatedText* translated = label->Object().Get<TranslatedText>();
    if (listed(label->Text()) || (translated && listed(translated->AuthoredText()))) return true;
  }
  return false;
}

// The hit can be a child of the button, such as its label, so the walk goes up from it; a null hit
// is within nothing.
bool IsWithin(const SceneObject* hit, const SceneObject& root) {
  for (const SceneObject* o = hit; o;) {
    if (o == &root) return true;
    const Transform* parent = o->GetTransform().Parent();
    o = parent ? &parent->Object() : nullptr;
  }
  return false;
}

}  // namespace

std::optional<Vec2> FindVisibleButton(World& world, const std::vector<std::string_view>& labels) {
  UiSystem* ui = world.Service<UiSystem>();
  if (!ui) return std::nullopt;
  // Positions must be up to date before the corners are read below.
  ui->Layout();
  for (UiButton* button : world.FindAll<UiButton>()) {
    if (!button->IsInteractable() || FadedAlpha(button->GetTransform()) < 0.99f) continue;
    if (!ShowsLabel(button->Object(), labels)) continue;
    const UiRect* rect = button->Object().Get<UiRect>();
    if (!rect) continue;
    const auto corners = rect->ScreenCorners();
    const Vec2 centre = (corners[0] + corners[2]) * 0.5f;
    if (IsWithin(ui->ElementAt(centre), button->Object())) return centre;
  }
  return std::nullopt;
}

}  // namespace ql
