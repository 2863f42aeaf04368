// ZR_Ground: a ground piece; a stretchable one takes the placeholder's size.
#pragma once

#include "game/progression/zoning_replacer.h"

namespace ql {

class ZR_Ground : public ZoningReplacer {
 public:
  void Initialize() override { FitNineSlice(ReplaceFrom(m_ZoningData->m_GroundProps)); }
  static void DeclareFields(FieldList<ZR_Ground>& f) { f.Inherit<ZoningReplacer>(); }
};

}  // namespace ql
