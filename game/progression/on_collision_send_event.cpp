/*
 * Awake builds a lookup from the authored list, and both contact callbacks go through Send, which
 * raises the event found.
 */
#include "game/progression/on_collision_send_event.h"

#include "game/runtime/event_manager.h"

namespace ql {

void OnCollisionSendEvent::Awake() {
  tagToEventDict.clear();
  // If a tag is listed twice, the later entry wins.
  for (const TagToEventMap& pair : tagToEventList) tagToEventDict[pair.tag] = pair.eventName;
}

void OnCollisionSendEvent::OnCollisionEnter(const Collision& collision) {
  if (collision.object) Send(*collision.object, collision.contact.point);
}

void OnCollisionSendEvent::OnTriggerEnter(Collider& other) {
  // A trigger passes no contact point, so the position of the other collider's transform is used.
  Send(other.Object(), other.GetTransform().Position());
}

void OnCollisionSendEvent::Send(SceneObject& other, const Vec3& point) const {
  const auto found = tagToEventDict.find(other.Tag());
  if (found == tagToEventDict.end()) return;
  EventManager::TriggerEvent(found->second, CollisionData{point, Ref<SceneObject>(&other)});
}

}  // namespace ql
