// ZR_MediumProp: a mid-sized decoration where the placeholder stands (tree, cactus, lamp).
#pragma once

#include "game/progression/zoning_replacer.h"

namespace ql {

class ZR_MediumProp : public ZoningReplacer {
 public:
  void Initialize() override {
    m_IsAtSeaLevel = false;
    ReplaceFrom(m_ZoningData->m_MediumProps);
  }
  static void DeclareFields(FieldList<ZR_MediumProp>& f) { f.Inherit<ZoningReplacer>(); }
};

}  // namespace ql
