// ZoningProgressBar: the strip of the game screen that shows how many levels remain before
// the next world: one step per level of a zoning, the current world's icon at one end and
// the next one's at the other.
#pragma once

#include <vector>

#include "engine/core/world.h"
#include "game/progression/zoning_icon.h"
#include "game/progression/zoning_progress_step.h"

namespace ql {

class ZoningProgressBar : public Component {
 public:
  Ref<SceneObject> m_StepTemplate;  // carries a ZoningProgressStep
  Ref<SceneObject> m_ProgressBarContainer;
  Ref<ZoningIcon> m_StartIcon;
  Ref<ZoningIcon> m_EndIcon;
  std::vector<Ref<ZoningProgressStep>> m_Steps;

  bool ZoningEnabled() const { return true; }

  void Awake() override { m_Steps.clear(); }
  void OnEnable() override { Refresh(); }
  // Enabling happens while the scene loads, before the controller has read this level's
  // number; the first frame shows the level actually being played.
  void Start() override { Refresh(); }

  void Initialize(int stepCount);
  void UpdateIcons();
  void UpdateProgress();

  static void DeclareFields(FieldList<ZoningProgressBar>& f) {
    f.Add("m_StepTemplate", &ZoningProgressBar::m_StepTemplate)
        .Add("m_ProgressBarContainer", &ZoningProgressBar::m_ProgressBarContainer)
        .Add("m_StartIcon", &ZoningProgressBar::m_StartIcon)
        .Add("m_EndIcon", &ZoningProgressBar::m_EndIcon);
  }

 private:
  void Refresh();
};

}  // namespace ql
