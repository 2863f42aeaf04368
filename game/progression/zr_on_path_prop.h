// ZR_OnPathProp: a small decoration on the path itself.
#pragma once

#include "game/progression/zoning_replacer.h"

namespace ql {

class ZR_OnPathProp : public ZoningReplacer {
 public:
  void Initialize() override { ReplaceFrom(m_ZoningData->m_OnPathProps); }
  static void DeclareFields(FieldList<ZR_OnPathProp>& f) { f.Inherit<ZoningReplacer>(); }
};

}  // namespace ql
