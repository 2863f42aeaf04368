// NineSliceBoneHolder: the root of a stretchable 3D piece (a platform, a ground slab). Setting
// its Scale stretches the piece and tells every corner bone below it to cancel the stretch,
// so the corners keep their shape however long or wide the piece gets.
#pragma once

#include <vector>

#include "engine/core/world.h"
#include "game/progression/nine_slice_bone_scaler.h"

namespace ql {

class NineSliceBoneHolder : public Component {
 public:
  std::vector<Ref<NineSliceBoneScaler>> m_Scalers;

  void Awake() override {
    m_Scalers.clear();
    for (NineSliceBoneScaler* scaler : Object().GetAllInChildren<NineSliceBoneScaler>(true))
      m_Scalers.emplace_back(scaler);
  }

  Vec3 Scale() const { return GetTransform().LocalScale(); }
  void SetScale(const Vec3& scale) {
    GetTransform().SetLocalScale(scale);
    for (const Ref<NineSliceBoneScaler>& scaler : m_Scalers)
      if (NineSliceBoneScaler* live = scaler.Get()) live->ScaleAccordingToHolderScale(scale, false);
  }

  static void DeclareFields(FieldList<NineSliceBoneHolder>&) {}
};

}  // namespace ql
