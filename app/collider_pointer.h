// Routes pointer presses outside the interface to the components of the object whose collider
// lies under the finger: OnPointerDown on press, OnPointerClick when the same object is under
// the finger on release. The ray comes from the main camera. Costs one ray cast per press and
// per release; nothing per frame.
#pragma once

#include <map>

#include "engine/core/world.h"
#include "engine/input/input_service.h"

namespace ql {

class ColliderPointer {
 public:
  ColliderPointer(World& world, InputService& input);
  ~ColliderPointer();
  ColliderPointer(const ColliderPointer&) = delete;
  ColliderPointer& operator=(const ColliderPointer&) = delete;

 private:
  SceneObject* Pick(Vec2 screenPoint) const;
  void OnDown(const Finger& finger);
  void OnUp(const Finger& finger);

  World& world_;
  InputService& input_;
  CallbackKey down_, up_;
  std::map<int, Ref<SceneObject>> pressed_;
};

}  // namespace ql
