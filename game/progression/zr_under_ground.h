// ZR_UnderGround: the body under a ground piece; a stretchable one takes the placeholder's size.
#pragma once

#include "game/progression/zoning_replacer.h"

namespace ql {

class ZR_UnderGround : public ZoningReplacer {
 public:
  void Initialize() override { FitNineSlice(ReplaceFrom(m_ZoningData->m_UndergroundProps)); }
  static void DeclareFields(FieldList<ZR_UnderGround>& f) { f.Inherit<ZoningReplacer>(); }
};

}  // namespace ql
