// ZR_Obstacle: a decorative obstacle beside the path.
#pragma once

#include "game/progression/zoning_replacer.h"

namespace ql {

class ZR_Obstacle : public ZoningReplacer {
 public:
  void Initialize() override { ReplaceFrom(m_ZoningData->m_ObstacleProps); }
  static void DeclareFields(FieldList<ZR_Obstacle>& f) { f.Inherit<ZoningReplacer>(); }
};

}  // namespace ql
