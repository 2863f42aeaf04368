/*
 * Builds the row of steps and sets its icons and lit state from PaletteEditor. Refresh runs on
 * every enable and again at Start, so each stage must bear repeating. Without an editor the bar
 * stays as it is.
 */
#include "game/progression/zoning_progress_bar.h"

#include "engine/ui/ui_rect.h"
#include "game/progression/palette_editor.h"

namespace ql {

void ZoningProgressBar::Refresh() {
  const PaletteEditor* editor = PaletteEditor::Instance();
  if (!editor) return;
  // Steps come first, because the icons and the progress both depend on the size of m_Steps.
  Initialize(editor->NbStepToNextZoning());
  UpdateIcons();
  UpdateProgress();
}

void ZoningProgressBar::Initialize(int stepCount) {
  const SceneObject* original = m_StepTemplate.Get();
  SceneObject* container = m_ProgressBarContainer.Get();
  const int have = static_cast<int>(m_Steps.size());
  if (!original || stepCount <= 0 || have >= stepCount) return;
  // Only the missing steps are added, so a longer zoning never doubles the bar.
  for (int i = have; i < stepCount; ++i) {
    SceneObject& step = GetWorld().Instantiate(*original, container);
    step.SetActive(true);  // the template may wait hidden in the scene
    m_Steps.emplace_back(step.Get<ZoningProgressStep>());
  }
  // The steps share the container's width evenly, from left to right.
  for (int i = 0; i < stepCount; ++i) {
    const ZoningProgressStep* step = m_Steps[static_cast<std::size_t>(i)].Get();
    UiRect* rect = step ? step->Object().Get<UiRect>() : nullptr;
    if (!rect) continue;
    // Each step sits at the centre of its slot: four steps land at 0.125, 0.375, 0.625 and 0.875.
    const float x = (static_cast<float>(i) + 0.5f) / static_cast<float>(stepCount);
    rect->SetAnchors({x, 0.5f}, {x, 0.5f});
    rect->SetAnchoredPosition({0, 0});
  }
}

void ZoningProgressBar::UpdateIcons() {
  const PaletteEditor* editor = PaletteEditor::Instance();
  if (!editor) return;
  // With five steps, progress 5 fills the bar, so it shows the stretch just completed: previous
  // world to current one. Progress 0 to 4 shows current to next.
  const bool full = editor->ZoningProgress() == static_cast<int>(m_Steps.size());
  const ZoningData* start = full ? editor->PreviousZoningData() : editor->CurrentZoningData();
  const ZoningData* end = full ? editor->CurrentZoningData() : editor->NextZoningData();
  if (ZoningIcon* icon = m_StartIcon.Get(); icon && start)
    icon->SetZoningSprite(start->m_ZoningIcon);
  if (ZoningIcon* icon = m_EndIcon.Get(); icon && end) icon->SetZoningSprite(end->m_ZoningIcon);
}

void ZoningProgressBar::UpdateProgress() {
  const PaletteEditor* editor = PaletteEditor::Instance();
  if (!editor) return;
  const int p = editor->ZoningProgress();
  for (int i = 0; i < static_cast<int>(m_Steps.size()); ++i) {
    // Progress 3 raises steps 0, 1 and 2, and only step 2 pulses; progress 0 raises none.
    if (ZoningProgressStep* step = m_Steps[static_cast<std::size_t>(i)].Get())
      step->Active(i < p, p == i + 1);
  }
}

}  // namespace ql
