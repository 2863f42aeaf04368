// ZoningProgressStep: one level of the zoning progress bar: a raised image once the level is
// reached, a flat one before; the last reached step pulses.
#pragma once

#include "engine/core/world.h"
#include "engine/ui/ui_image.h"

namespace ql {

class ZoningProgressStep : public Component {
 public:
  Ref<UiImage> m_Step3D;
  Ref<UiImage> m_StepFlat;

  void Active(bool reached, bool animated);
  void SwitchStepTo(UiImage* image, bool shown, bool animated);

  static void DeclareFields(FieldList<ZoningProgressStep>& f) {
    f.Add("m_Step3D", &ZoningProgressStep::m_Step3D)
        .Add("m_StepFlat", &ZoningProgressStep::m_StepFlat);
  }
};

}  // namespace ql
