// ZR_GiantProp: a big landmark standing in the sea (rock, tower, iceberg).
#pragma once

#include "game/progression/zoning_replacer.h"

namespace ql {

class ZR_GiantProp : public ZoningReplacer {
 public:
  void Initialize() override {
    m_IsAtSeaLevel = true;
    ReplaceFrom(m_ZoningData->m_GiantProps);
  }
  static void DeclareFields(FieldList<ZR_GiantProp>& f) { f.Inherit<ZoningReplacer>(); }
};

}  // namespace ql
