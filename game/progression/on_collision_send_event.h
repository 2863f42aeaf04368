// OnCollisionSendEvent: turns contacts into bus events by the tag of what touched it (a
// trampoline raising "OnBounce" for the "Player" tag). Tags not in the list raise nothing.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"

namespace ql {

// The payload of the events raised: where the contact was and what made it.
struct CollisionData {
  Vec3 point{0};
  Ref<SceneObject> other;
};

struct TagToEventMap {
  std::string tag;
  std::string eventName;
  static void DeclareFields(FieldList<TagToEventMap>& f) {
    f.Add("tag", &TagToEventMap::tag).Add("eventName", &TagToEventMap::eventName);
  }
};

class OnCollisionSendEvent : public Component {
 public:
  std::vector<TagToEventMap> tagToEventList;
  std::unordered_map<std::string, std::string> tagToEventDict;

  void Awake() override;
  void OnCollisionEnter(const Collision& collision) override;
  void OnTriggerEnter(Collider& other) override;

  static void DeclareFields(FieldList<OnCollisionSendEvent>& f) {
    f.Add("tagToEventList", &OnCollisionSendEvent::tagToEventList);
  }

 private:
  void Send(SceneObject& other, const Vec3& point) const;
};

}  // namespace ql
