// ScrollContentsData: the debug panel's widget templates. The lookup for a widget kind
// returns the first template whose root carries that kind, or nothing.
#pragma once

#include <vector>

#include "engine/core/scene_object.h"

namespace ql {

struct ScrollContentsData {
  std::vector<Ref<SceneObject>> m_ScrollContentTypes;

  template <class K>
  const SceneObject* TemplateOf() const {
    for (const Ref<SceneObject>& type : m_ScrollContentTypes) {
      const SceneObject* root = type.Get();
      if (root && root->Get<K>()) return root;
    }
    return nullptr;
  }

  static void DeclareFields(FieldList<ScrollContentsData>& f) {
    f.Add("m_ScrollContentTypes", &ScrollContentsData::m_ScrollContentTypes);
  }
};

}  // namespace ql
