// FadeGroup: a fading group over an object and its children. Its alpha multiplies into
// every graphic below it (nested groups multiply); with interactable off, no widget below
// reacts; with blocksInput off, nothing below is hit by the pointer (the pointer reaches
// what lies underneath). A disabled group has no effect.
#pragma once

#include "engine/ui/ui_component.h"

namespace ql {

class FadeGroup : public UiComponent {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksInput = true;

  static void DeclareFields(FieldList<FadeGroup>& f) {
    f.Add("alpha", &FadeGroup::alpha)
        .Range(0, 1)
        .Add("interactable", &FadeGroup::interactable)
        .Add("blocksInput", &FadeGroup::blocksInput);
  }
};

}  // namespace ql
