// ZR_SliderUnderGround: the support under a moving (slider) platform.
#pragma once

#include "game/progression/zoning_replacer.h"

namespace ql {

class ZR_SliderUnderGround : public ZoningReplacer {
 public:
  void Initialize() override { ReplaceFrom(m_ZoningData->m_SliderUnderGroundProps); }
  static void DeclareFields(FieldList<ZR_SliderUnderGround>& f) { f.Inherit<ZoningReplacer>(); }
};

}  // namespace ql
