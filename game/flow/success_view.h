// SuccessView: the success screen's holder of its continue button, and of the note that takes
// the button's place where the next level follows by itself.
#pragma once

#include "engine/core/world.h"
#include "engine/ui/ui_button.h"

namespace ql {

class SuccessView : public Component {
 public:
  Ref<UiButton> m_ContinueButton;
  Ref<SceneObject> m_NextLevelNote;  // optional

  UiButton* ContinueButton() const { return m_ContinueButton.Get(); }
  void SetContinueButton(UiButton* button) { m_ContinueButton = button; }

  static void DeclareFields(FieldList<SuccessView>& f) {
    f.Add("m_ContinueButton", &SuccessView::m_ContinueButton).Add("m_NextLevelNote", &SuccessView::m_NextLevelNote);
  }
};

}  // namespace ql
