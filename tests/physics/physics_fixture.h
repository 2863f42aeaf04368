// A small world with physics stepped at the game's fixed step, builders for the shapes the
// tests need, and a component that writes down every contact it hears of.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"

namespace ql::test {

using Journal = std::vector<std::string>;

// Writes "<label>: trigger enter <other object>" and the like into a journal that outlives it.
class ContactLog : public Component {
 public:
  Journal* journal = nullptr;
  std::string label;
  std::function<void(ContactLog&, Collider&)> onTriggerEnter;
  std::function<void(ContactLog&, const Collision&)> onCollisionEnter;
  std::vector<Collision> collisions;

  void OnTriggerEnter(Collider& other) override {
    Note("trigger enter", other);
    if (onTriggerEnter) onTriggerEnter(*this, other);
  }
  void OnTriggerStay(Collider& other) override { Note("trigger stay", other); }
  void OnTriggerExit(Collider& other) override { Note("trigger exit", other); }
  void OnCollisionEnter(const Collision& c) override {
    Note("collision enter", *c.collider);
    collisions.push_back(c);
    if (onCollisionEnter) onCollisionEnter(*this, c);
  }
  void OnCollisionStay(const Collision& c) override { Note("collision stay", *c.collider); }
  void OnCollisionExit(const Collision& c) override { Note("collision exit", *c.collider); }

 private:
  void Note(const char* what, Collider& other) {
    if (journal) journal->push_back(label + ": " + what + " " + other.Object().Name());
  }
};

inline int Count(const Journal& journal, const std::string& entry) {
  return static_cast<int>(std::count(journal.begin(), journal.end(), entry));
}

// Entries that start with the prefix, in order, with runs of stays folded into one.
inline Journal Folded(const Journal& journal, const std::string& prefix) {
  Journal out;
  for (const std::string& e : journal) {
    if (e.rfind(prefix, 0) != 0) continue;
    if (!out.empty() && out.back() == e && e.find(" stay ") != std::string::npos) continue;
    out.push_back(e);
  }
  return out;
}

class PhysicsTest : public ::testing::Test {
 protected:
  static constexpr float kStep = 0.015f;

  PhysicsTest() { world.Time().SetFixedDeltaTime(kStep); }

  // One frame of one fixed step each.
  void Steps(int count) {
    for (int i = 0; i < count; ++i) world.Step(kStep);
  }
  void Seconds(float seconds) { Steps(static_cast<int>(seconds / kStep + 0.5f)); }

  SceneObject& Object(const std::string& name, const Vec3& position, SceneObject* parent = nullptr) {
    SceneObject& o = world.CreateObject(name, parent);
    o.GetTransform().SetPosition(position);
    return o;
  }
  SceneObject& StaticBox(const std::string& name, const Vec3& position, const Vec3& size, bool trigger = false) {
    SceneObject& o = Object(name, position);
    auto& box = o.AddComponent<BoxCollider>();
    box.SetSize(size);
    box.SetTrigger(trigger);
    return o;
  }
  SceneObject& Ground() { return StaticBox("Ground", {0, -1, 0}, {400, 2, 400}); }
  RigidBody& DynamicSphere(const std::string& name, const Vec3& position, float radius = 0.5f) {
    SceneObject& o = Object(name, position);
    o.AddComponent<SphereCollider>().SetRadius(radius);
    return o.AddComponent<RigidBody>();
  }
  RigidBody& DynamicBox(const std::string& name, const Vec3& position, const Vec3& size) {
    SceneObject& o = Object(name, position);
    o.AddComponent<BoxCollider>().SetSize(size);
    return o.AddComponent<RigidBody>();
  }
  ContactLog& Log(SceneObject& o, const std::string& label) {
    auto& log = o.AddComponent<ContactLog>();
    log.journal = &journal;
    log.label = label;
    return log;
  }

  Journal journal;  // before the world: teardown still reports contacts ending
  World world;
  PhysicsWorld& physics = PhysicsWorld::Of(world);
};

}  // namespace ql::test
