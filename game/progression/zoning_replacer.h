// ZoningReplacer: a placeholder in a section that, on its first frame, turns into a random
// prop of the current zoning (which list depends on the kind, ZR_*). Without a zoning, or
// with an empty list, the placeholder stays as authored, so sections always look complete.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "game/progression/zoning_data.h"

namespace ql {

class ZoningReplacer : public Component {
 public:
  bool m_IsAtSeaLevel = false;  // the copy stands on the water instead of at the placeholder
  std::shared_ptr<ZoningData> m_ZoningData;

  void Start() override;

  // The kind's choice of list and sea level; called once the zoning is known.
  virtual void Initialize() {}
  // A copy of the template at the placeholder's pose (not parented), the placeholder hidden;
  // null when there is no template.
  virtual SceneObject* ReplaceBy(const SceneObject* prop);
  // False for an empty list; else a template picked at random.
  virtual bool GetProp(const std::vector<Ref<SceneObject>>& list, const SceneObject*& prop);

  static void DeclareFields(FieldList<ZoningReplacer>& f) {
    f.Add("m_IsAtSeaLevel", &ZoningReplacer::m_IsAtSeaLevel);
  }

 protected:
  // The kinds' one step: a prop from the list replaces the placeholder.
  SceneObject* ReplaceFrom(const std::vector<Ref<SceneObject>>& list);
  // A stretchable ground piece takes the placeholder's size.
  void FitNineSlice(SceneObject* copy) const;
};

}  // namespace ql
