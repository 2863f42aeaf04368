// ObjectDraggerHalvik: grabs a "Movable" rigid body under the pointer and slides it in the
// plane facing the camera at its grab depth, within its DragConfig. A press that grabs
// nothing is announced (and its release too) so that another component can treat it as a
// plain tap.
#pragma once

#include "engine/core/callback_list.h"
#include "engine/core/world.h"
#include "engine/physics/layers.h"

namespace ql {

class Camera;

class ObjectDraggerHalvik : public Component {
 public:
  LayerMask layerMask = kDefaultRaycastLayers;
  Vec3 screenPoint{0};
  Vec3 offset{0};
  Ref<SceneObject> draggingObject;
  Vec3 startingPosition{0};
  Vec3 draggingObjectStartingPosition{0};
  bool didNonMovableMouseDown = false;

  static constexpr float kMaxGrabDistance = 1000;
  static constexpr const char* kMovableTag = "Movable";

  static inline CallbackList<> onNonMovableMouseDown;
  static inline CallbackList<> onNonMovableMouseUp;
  // Everything runs on the main thread, so plain adds and removes are enough.
  static CallbackKey SubscribeNonMovableMouseDown(std::function<void()> handler) {
    return onNonMovableMouseDown.Add(std::move(handler));
  }
  static void UnsubscribeNonMovableMouseDown(const CallbackKey& key) {
    onNonMovableMouseDown.Remove(key);
  }
  static CallbackKey SubscribeNonMovableMouseUp(std::function<void()> handler) {
    return onNonMovableMouseUp.Add(std::move(handler));
  }
  static void UnsubscribeNonMovableMouseUp(const CallbackKey& key) {
    onNonMovableMouseUp.Remove(key);
  }

  static void DeclareFields(FieldList<ObjectDraggerHalvik>& f) {
    f.Add("layerMask", &ObjectDraggerHalvik::layerMask);
  }

  void Update() override;
  // The grab of a press at a screen point; false when it grabbed nothing.
  bool TryGrab(Vec2 pointer);
  void HandleDrag(Vec2 pointer);
  void Release();

 private:
  Vec3 PointerWorld(const Camera& camera, Vec2 pointer) const;
};

}  // namespace ql
