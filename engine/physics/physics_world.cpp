#include "engine/physics/physics_world.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <LinearMath/btTransformUtil.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/bullet_glue.h"
#include "engine/physics/bullet_world.h"
#include "engine/physics/collider.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/physics_settings.h"
#include "engine/physics/rigid_body.h"

namespace ql {

using bullet::FromBt;
using bullet::Pose;
using bullet::ToBt;

namespace {

// Bodies at rest under real gravity at our scale settle below these within a second or two.
constexpr float kSleepLinear = 1.5f;   // units/s
constexpr float kSleepAngular = 1.0f;  // radians/s
// Steps a kinematic body stands still before it sleeps: the first one measures its velocity
// as zero, so nothing it touches is left pushed.
constexpr int kKinematicRestSteps = 2;
// How far past the first touch a fast mover stands while its enter callbacks run.
constexpr float kMeetDepth = 0.2f;

bool GoneObject(const SceneObject& object) {
  for (const Transform* t = &object.GetTransform(); t; t = t->Parent()) {
    if (t->Object().IsDestroyed()) return true;
  }
  return false;
}

// Running (live, not suspended), and neither it nor an ancestor is being destroyed.
bool Alive(const Collider& c) {
  return c.IsRunning() && !c.IsDestroyed() && !GoneObject(c.Object());
}

int Depth(const Transform& t) {
  int depth = 0;
  for (const Transform* p = t.Parent(); p; p = p->Parent()) ++depth;
  return depth;
}

btTransform ObjectPose(const Transform& t) {
  return Pose(t.Position(), t.Rotation());
}

bool SameVec(const Vec3& a, const Vec3& b, float tolerance) {
  return glm::all(glm::lessThanEqual(glm::abs(a - b), Vec3(tolerance)));
}

template <class T>
void EraseValue(std::vector<T*>& list, T* value) {
  list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

}  // namespace

// ---------------------------------------------------------------- Bullet plumbing

struct PhysicsWorld::Impl {
  // Knows its world, so that the near callback can hand trigger overlaps to it.
  struct Dispatcher : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    PhysicsWorld* physics = nullptr;
  };
  struct PairFilter : btOverlapFilterCallback {
    const PhysicsWorld* physics = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
      const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
      return a && b && physics->ShouldPair(*a, *b);
    }
  };

  // One convex piece of a pair's side: the collider it reports as and where it stands.
  struct Piece {
    Collider* collider;
    const btConvexShape* shape;
    btTransform pose;
  };

  // Trigger pairs only need to know whether they overlap: a GJK distance query answers that
  // without the contact manifold and the penetration-depth solving Bullet's own algorithms
  // run for every touching pair. Other pairs, and trigger pairs with a concave side, take
  // Bullet's usual path.
  static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                           const btDispatcherInfo& info);
  // The convex pieces of an object (a body's solid colliders, or a trigger's or static
  // collider's own shape); false when a piece is not convex.
  static bool PiecesOf(const btCollisionObject& object, std::vector<Piece>& out);
  static bool Overlap(const Piece& a, const Piece& b);

  // Kept on a trigger pair in the place of a contact algorithm: what its last test found and
  // the poses that answer held for. While both sides rest unmoved the answer stands; Bullet
  // frees it with the pair.
  struct TriggerMemo final : btCollisionAlgorithm {
    explicit TriggerMemo(const btCollisionAlgorithmConstructionInfo& info)
        : btCollisionAlgorithm(info) {}
    void processCollision(const btCollisionObjectWrapper*, const btCollisionObjectWrapper*,
                          const btDispatcherInfo&, btManifoldResult*) override {}
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
      return 1;
    }
    void getAllContactManifolds(btManifoldArray&) override {}
    bool Holds(const btCollisionObject& a, const btCollisionObject& b) const {
      return !a.isActive() && !b.isActive() && &a == object0 && &b == object1 &&
             a.getUpdateRevisionInternal() == revision0 &&
             b.getUpdateRevisionInternal() == revision1;
    }
    void Remember(const btCollisionObject& a, const btCollisionObject& b) {
      object0 = &a;
      object1 = &b;
      revision0 = a.getUpdateRevisionInternal();
      revision1 = b.getUpdateRevisionInternal();
    }
    const btCollisionObject* object0 = nullptr;
    const btCollisionObject* object1 = nullptr;
    int revision0 = 0, revision1 = 0;
    std::vector<std::pair<Collider*, Collider*>> overlaps;
  };

  btDefaultCollisionConfiguration configuration;
  Dispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  bullet::DynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  bullet::BroadphaseUpkeep upkeep;
  PairFilter filter;
  btEmptyShape emptyShape;
  std::vector<std::unique_ptr<btCollisionShape>> retiredShapes;
  std::vector<std::unique_ptr<btCompoundShape>> retiredCompounds;
  // Overlapping collider pairs of triggers found by this step's near callback, and scratch
  // lists for the pieces of the pair being tested.
  std::vector<std::pair<Collider*, Collider*>> triggerOverlaps;
  std::vector<Piece> piecesA;
  std::vector<Piece> piecesB;
  btAlignedObjectArray<const btDbvtNode*> rayStack;
};

bool PhysicsWorld::Impl::PiecesOf(const btCollisionObject& object, std::vector<Piece>& out) {
  out.clear();
  const btCollisionShape* shape = object.getCollisionShape();
  const btTransform& pose = object.getWorldTransform();
  if (object.getUserIndex() == bullet::kBodyObject) {
    const auto* body = static_cast<const RigidBody*>(object.getUserPointer());
    if (shape->isCompound()) {
      const auto* compound = static_cast<const btCompoundShape*>(shape);
      const int children = compound->getNumChildShapes();
      if (static_cast<std::size_t>(children) != body->children_.size()) return false;
      for (int i = 0; i < children; ++i) {
        const btCollisionShape* child = compound->getChildShape(i);
        if (!child->isConvex()) return false;
        out.push_back({body->children_[static_cast<std::size_t>(i)],
                       static_cast<const btConvexShape*>(child),
                       pose * compound->getChildTransform(i)});
      }
      return true;
    }
    if (body->children_.size() != 1 || !shape->isConvex()) return false;
    out.push_back({body->children_[0], static_cast<const btConvexShape*>(shape), pose});
    return true;
  }
  if (object.getUserIndex() != bullet::kTriggerObject &&
      object.getUserIndex() != bullet::kStaticObject)
    return false;
  if (!shape->isConvex()) return false;
  out.push_back({static_cast<Collider*>(object.getUserPointer()),
                 static_cast<const btConvexShape*>(shape), pose});
  return true;
}

bool PhysicsWorld::Impl::Overlap(const Piece& a, const Piece& b) {
  btGjkEpaSolver2::sResults result;
  const btVector3 guess = b.pose.getOrigin() - a.pose.getOrigin();
  // Distance runs GJK on the shapes' cores; their margins lie around them.
  if (btGjkEpaSolver2::Distance(a.shape, a.pose, b.shape, b.pose, guess, result))
    return result.distance <= a.shape->getMargin() + b.shape->getMargin();
  if (result.status == btGjkEpaSolver2::sResults::Penetrating) return true;
  // GJK gave up on a degenerate case: the full test decides.
  return btGjkEpaSolver2::Penetration(a.shape, a.pose, b.shape, b.pose, guess, result);
}

void PhysicsWorld::Impl::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                      const btDispatcherInfo& info) {
  const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  auto* memo = dynamic_cast<TriggerMemo*>(pair.m_algorithm);
  auto bulletsOwnPath = [&] {
    if (memo) {  // Bullet makes the algorithm it needs in its place
      memo->~TriggerMemo();
      dispatcher.freeCollisionAlgorithm(memo);
      pair.m_algorithm = nullptr;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
  };
  if (o0->hasContactResponse() && o1->hasContactResponse()) {
    bulletsOwnPath();
    return;
  }
  Impl& impl = *static_cast<Dispatcher&>(dispatcher).physics->impl_;
  // Resting pairs are reported too: a sleeping body inside a trigger still stays in it. Its
  // answer is the last one while neither side has moved since.
  if (memo && memo->Holds(*o0, *o1)) {
    if (!o0->checkCollideWith(o1) || !o1->checkCollideWith(o0)) return;
    impl.triggerOverlaps.insert(impl.triggerOverlaps.end(), memo->overlaps.begin(),
                                memo->overlaps.end());
    return;
  }
  if (!PiecesOf(*o0, impl.piecesA) || !PiecesOf(*o1, impl.piecesB)) {
    bulletsOwnPath();
    return;
  }
  if (pair.m_algorithm && !memo) {
    // Made while a side was concave: its manifold would report stale points.
    pair.m_algorithm->~btCollisionAlgorithm();
    dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
    pair.m_algorithm = nullptr;
  }
  if (!memo) {
    btCollisionAlgorithmConstructionInfo made(&dispatcher, 0);
    memo = new (dispatcher.allocateCollisionAlgorithm(sizeof(TriggerMemo))) TriggerMemo(made);
    pair.m_algorithm = memo;
  }
  memo->overlaps.clear();
  memo->Remember(*o0, *o1);
  if (!o0->checkCollideWith(o1) || !o1->checkCollideWith(o0)) return;
  for (const Piece& a : impl.piecesA) {
    for (const Piece& b : impl.piecesB) {
      if (Overlap(a, b)) memo->overlaps.emplace_back(a.collider, b.collider);
    }
  }
  impl.triggerOverlaps.insert(impl.triggerOverlaps.end(), memo->overlaps.begin(),
                              memo->overlaps.end());
}

struct PhysicsWorld::Contact {
  Collider* a = nullptr;
  Collider* b = nullptr;
  // The colliders' ids, kept here so sorting does not chase pointers.
  std::uint64_t ka = 0;
  std::uint64_t kb = 0;
  Vec3 point{0};
  Vec3 normalOnA{0};  // points toward a
  float separation = 0;
  float order = 0;  // where along the step it was met (0 = at the start)
  // A fast mover that met this collider along its sweep, and its object's pose there.
  RigidBody* mover = nullptr;
  Vec3 moverPosition{0};
  Quat moverRotation{1, 0, 0, 0};
  int count = 0;
  bool trigger = false;
  bool dead = false;
  std::uint8_t seen = 0;  // sides that got the enter: 1 = a, 2 = b
};

struct PhysicsWorld::Event {
  enum Kind : std::uint8_t { kEnter, kStay, kExit };
  Kind kind;
  std::uint32_t index;  // into contacts_ (enter, stay) or exits_
};

struct PhysicsWorld::SweepHit {
  const btCollisionObject* object;
  int child;
  float fraction;
  Vec3 point;
  Vec3 normal;  // out of the hit surface
};

// ---------------------------------------------------------------- service

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
  matrix_.fill(kAllLayers);
  impl_->filter.physics = this;
  impl_->dispatcher.physics = this;
  impl_->dispatcher.setNearCallback(&Impl::NearCallback);
  impl_->world.getPairCache()->setOverlapFilterCallback(&impl_->filter);
  impl_->world.setGravity(ToBt(gravity_));
  // Only moving objects need their bounds refreshed; static ones are refreshed when moved.
  impl_->world.setForceUpdateAllAabbs(false);
  layerNames_[0] = "Default";
  layerNames_[kIgnoreRaycastLayer] = "Ignore Raycast";
}

PhysicsWorld::~PhysicsWorld() {
  // Components normally leave before the service goes; whatever is left is detached here so
  // Bullet never sees freed memory.
  auto& world = impl_->world;
  for (int i = world.getNumConstraints() - 1; i >= 0; --i)
    world.removeConstraint(world.getConstraint(i));
  for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i) {
    world.removeCollisionObject(world.getCollisionObjectArray()[i]);
  }
}

PhysicsWorld& PhysicsWorld::Of(World& world) {
  if (auto* existing = world.Service<PhysicsWorld>()) return *existing;
  return world.AddService(std::make_unique<PhysicsWorld>());
}

btDiscreteDynamicsWorld& PhysicsWorld::Bullet() {
  return impl_->world;
}

std::size_t PhysicsWorld::ContactCount() const {
  return contacts_.size();
}

void PhysicsWorld::SetGravity(const Vec3& gravity) {
  gravity_ = gravity;
  impl_->world.setGravity(ToBt(gravity));
  for (RigidBody* body : bodies_) {
    if (!body->kinematic_) body->ApplyMassAndMode();  // wakes it too
  }
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
  return (matrix_[static_cast<std::size_t>(a)] & LayerBit(b)) != 0;
}

void PhysicsWorld::SetLayersCollide(int a, int b, bool collide) {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
    Log::Error("Layer pair ({}, {}) is outside 0..31", a, b);
    return;
  }
  if (LayersCollide(a, b) == collide) return;
  auto& ma = matrix_[static_cast<std::size_t>(a)];
  auto& mb = matrix_[static_cast<std::size_t>(b)];
  if (collide) {
    ma |= LayerBit(b);
    mb |= LayerBit(a);
  } else {
    ma &= ~LayerBit(b);
    mb &= ~LayerBit(a);
  }
  // Pairs are filtered when they form; make every pair form again under the new matrix.
  auto& objects = impl_->world.getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i) {
    impl_->world.refreshBroadphaseProxy(objects[i]);
    if (objects[i]->getUserIndex() == bullet::kBodyObject) objects[i]->activate();
  }
}

void PhysicsWorld::ApplySettings(const PhysicsSettings& settings) {
  if (settings.layers.size() > static_cast<std::size_t>(kLayerCount)) {
    Log::Error("PhysicsSettings: {} layers named, at most {} exist; the rest are ignored",
               settings.layers.size(), kLayerCount);
  }
  std::array<std::string, kLayerCount> names{};
  for (std::size_t i = 0; i < settings.layers.size() && i < names.size(); ++i) {
    const std::string& name = settings.layers[i];
    if (name.empty()) continue;
    const auto clash = std::find(names.begin(), names.end(), name);
    if (clash != names.end()) {
      Log::Error(
          "PhysicsSettings: layers[{}] repeats the name \"{}\" of layer {}; it stays unnamed", i,
          name, clash - names.begin());
      continue;
    }
    names[i] = name;
  }
  layerNames_ = names;
  for (int a = 0; a < kLayerCount; ++a) {
    for (int b = a; b < kLayerCount; ++b) SetLayersCollide(a, b, true);
  }
  for (std::size_t i = 0; i < settings.ignoredPairs.size(); ++i) {
    const LayerPair& pair = settings.ignoredPairs[i];
    const int a = LayerIndex(pair.first);
    const int b = LayerIndex(pair.second);
    if (a < 0 || b < 0) {
      Log::Error("PhysicsSettings: ignoredPairs[{}] names an unknown layer \"{}\"", i,
                 a < 0 ? pair.first : pair.second);
      continue;
    }
    SetLayersCollide(a, b, false);
  }
  SetGravity(settings.gravity);
}

int PhysicsWorld::LayerIndex(std::string_view name) const {
  if (name.empty()) return -1;
  for (int i = 0; i < kLayerCount; ++i) {
    if (layerNames_[static_cast<std::size_t>(i)] == name) return i;
  }
  return -1;
}

LayerMask PhysicsWorld::MaskOf(std::initializer_list<std::string_view> names) const {
  LayerMask mask = 0;
  for (std::string_view name : names) {
    const int layer = LayerIndex(name);
    if (layer < 0) {
      Log::Error("No layer is named \"{}\"", name);
      continue;
    }
    mask |= LayerBit(layer);
  }
  return mask;
}

// ---------------------------------------------------------------- filtering

namespace {
struct ObjectInfo {
  const RigidBody* owner = nullptr;
  int layer = 0;
  bool trigger = false;
  bool dynamic = false;
  bool collides = true;
};
}  // namespace

bool PhysicsWorld::ShouldPair(const btCollisionObject& a, const btCollisionObject& b) const {
  auto info = [](const btCollisionObject& o) {
    ObjectInfo i;
    switch (o.getUserIndex()) {
      case bullet::kBodyObject: {
        const auto* body = static_cast<const RigidBody*>(o.getUserPointer());
        i.owner = body;
        i.layer = body->syncedLayer_;
        i.dynamic = !body->kinematic_;
        i.collides = !body->children_.empty();
        break;
      }
      case bullet::kTriggerObject: {
        const auto* c = static_cast<const Collider*>(o.getUserPointer());
        i.owner = c->owner_;
        i.layer = c->layer_;
        i.trigger = true;
        i.dynamic = c->owner_ && !c->owner_->kinematic_;
        break;
      }
      case bullet::kStaticObject: {
        const auto* c = static_cast<const Collider*>(o.getUserPointer());
        i.layer = c->layer_;
        i.trigger = !o.hasContactResponse();
        break;
      }
      default:
        i.collides = false;
    }
    return i;
  };
  const ObjectInfo ia = info(a);
  const ObjectInfo ib = info(b);
  if (!ia.collides || !ib.collides) return false;
  if (!ia.owner && !ib.owner) return false;            // scenery never meets scenery
  if (ia.owner && ia.owner == ib.owner) return false;  // nor a body itself
  if (!LayersCollide(ia.layer, ib.layer)) return false;
  if (ia.trigger || ib.trigger) return true;
  return ia.dynamic || ib.dynamic;  // kinematic against kinematic or scenery: nothing to do
}

Collider* PhysicsWorld::ColliderAt(const btCollisionObject& object, int childIndex) const {
  if (object.getUserIndex() == bullet::kBodyObject) {
    const auto* body = static_cast<const RigidBody*>(object.getUserPointer());
    if (body->children_.size() == 1) return body->children_[0];
    if (childIndex >= 0 && static_cast<std::size_t>(childIndex) < body->children_.size()) {
      return body->children_[static_cast<std::size_t>(childIndex)];
    }
    return nullptr;
  }
  if (object.getUserIndex() == bullet::kTriggerObject ||
      object.getUserIndex() == bullet::kStaticObject) {
    return static_cast<Collider*>(object.getUserPointer());
  }
  return nullptr;
}

// ---------------------------------------------------------------- component hooks

void PhysicsWorld::AddBody(RigidBody& body) {
  if (!body.rb_) {
    btRigidBody::btRigidBodyConstructionInfo info(body.mass_, nullptr, &impl_->emptyShape,
                                                  btVector3(0.1f, 0.1f, 0.1f) * body.mass_);
    body.rb_ = std::make_unique<btRigidBody>(info);
    body.rb_->setUserPointer(&body);
    body.rb_->setUserIndex(bullet::kBodyObject);
    body.rb_->setSleepingThresholds(kSleepLinear, kSleepAngular);
    body.rb_->setLinearVelocity(ToBt(body.velocity_));
    body.rb_->setAngularVelocity(ToBt(body.angularVelocity_));
  }
  body.physics_ = this;
  body.listIndex_ = static_cast<int>(bodies_.size());
  bodies_.push_back(&body);
  bodiesUnsorted_ = true;
  MarkBodyDirty(body);
  // Colliders below may belong to this body from now on. Walked in place: pooled bodies
  // (arrows) are enabled on every shot, and a list per enable would cost an allocation.
  MarkCollidersPending(body.Object());
  for (const auto& component : body.Object().Components()) {
    auto* joint = ComponentCast<HingeJoint>(component.get());
    if (joint && joint->physics_ == this && joint->IsRunning() && !joint->constraint_)
      MarkJointPending(*joint);
  }
  for (HingeJoint* joint : body.joints_) MarkJointPending(*joint);  // parked while suspended
  if (!waitingJoints_.empty()) {
    std::erase_if(waitingJoints_, [&](HingeJoint* joint) {
      if (joint->connectedBody_.Get() != &body) return false;
      joint->waiting_ = false;
      MarkJointPending(*joint);
      return true;
    });
  }
}

void PhysicsWorld::MarkCollidersPending(SceneObject& object) {
  if (!object.ActiveInHierarchy() || object.SuspendedInHierarchy()) return;
  for (const auto& component : object.Components()) {
    auto* c = ComponentCast<Collider>(component.get());
    if (c && c->physics_ == this && c->IsRunning()) MarkPending(*c);
  }
  for (Transform* child : object.GetTransform().Children()) MarkCollidersPending(child->Object());
}

void PhysicsWorld::RemoveBody(RigidBody& body, bool suspending) {
  // Before the list test: a suspended body is out of the list but still holds its parked
  // joints, and disabling or destroying it must free them (the joint on another object would
  // otherwise keep a constraint on a freed body).
  const std::vector<HingeJoint*> joints = body.joints_;
  for (HingeJoint* joint : joints) {
    if (suspending) {
      ParkJoint(*joint);
    } else {
      FreeJoint(*joint);
    }
  }
  if (body.listIndex_ < 0) return;
  if (body.placedForContact_) {
    body.placedForContact_ = false;
    EraseValue(placedMovers_, &body);
  }
  if (body.inWorld_) {
    WakeTouching(*body.rb_);
    impl_->world.removeRigidBody(body.rb_.get());
    body.inWorld_ = false;
  }
  // Taken out of the body while the loop runs (Unplace edits colliders_), then handed back
  // empty with its buffer: a pooled arrow leaves the world on every reuse, and a copy would
  // cost an allocation each time.
  std::vector<Collider*> colliders = std::move(body.colliders_);
  body.colliders_.clear();
  for (Collider* c : colliders) {
    Unplace(*c, false);
    if (c->IsRunning()) MarkPending(*c);  // to an outer body, or static
  }
  colliders.clear();
  if (body.colliders_.empty()) body.colliders_ = std::move(colliders);
  body.colliders_.clear();
  body.children_.clear();
  body.rb_->setCollisionShape(&impl_->emptyShape);
  if (body.compound_) impl_->retiredCompounds.push_back(std::move(body.compound_));
  body.velocity_ = FromBt(body.rb_->getLinearVelocity());
  body.angularVelocity_ = FromBt(body.rb_->getAngularVelocity());
  const auto index = static_cast<std::size_t>(body.listIndex_);
  bodies_[index] = bodies_.back();
  bodies_[index]->listIndex_ = body.listIndex_;
  bodies_.pop_back();
  body.listIndex_ = -1;
  bodiesUnsorted_ = true;
  body.shapeDirty_ = false;
  if (body.dirtySlot_ >= 0) {
    dirtyBodies_[static_cast<std::size_t>(body.dirtySlot_)] = nullptr;
    body.dirtySlot_ = -1;
  }
  if (delivering_ == 0) {
    impl_->retiredShapes.clear();
    impl_->retiredCompounds.clear();
  }
}

void PhysicsWorld::AddCollider(Collider& collider) {
  if (collider.id_ == 0) collider.id_ = ++nextColliderId_;
  collider.physics_ = this;
  MarkPending(collider);
}

void PhysicsWorld::RemoveCollider(Collider& collider) {
  EndContactsOf(collider);
  if (collider.pendingSlot_ >= 0) {
    pendingColliders_[static_cast<std::size_t>(collider.pendingSlot_)] = nullptr;
    collider.pendingSlot_ = -1;
  }
  Unplace(collider, true);
  if (delivering_ == 0) {
    impl_->retiredShapes.clear();
    impl_->retiredCompounds.clear();
  }
}

void PhysicsWorld::AddJoint(HingeJoint& joint) {
  joint.physics_ = this;
  MarkJointPending(joint);
}

void PhysicsWorld::RemoveJoint(HingeJoint& joint) {
  FreeJoint(joint);
  if (joint.waiting_) {
    joint.waiting_ = false;
    EraseValue(waitingJoints_, &joint);
  }
  if (joint.pending_) {
    joint.pending_ = false;
    EraseValue(pendingJoints_, &joint);
  }
}

void PhysicsWorld::MarkPending(Collider& collider) {
  if (collider.pendingSlot_ >= 0) return;
  collider.pendingSlot_ = static_cast<int>(pendingColliders_.size());
  pendingColliders_.push_back(&collider);
  pending_ = true;
}

void PhysicsWorld::MarkBodyDirty(RigidBody& body) {
  if (body.shapeDirty_) return;
  body.shapeDirty_ = true;
  if (body.dirtySlot_ < 0) {  // a body rebuilt since it was listed is listed still
    body.dirtySlot_ = static_cast<int>(dirtyBodies_.size());
    dirtyBodies_.push_back(&body);
  }
  pending_ = true;
}

void PhysicsWorld::MarkJointPending(HingeJoint& joint) {
  if (joint.pending_) return;
  joint.pending_ = true;
  pendingJoints_.push_back(&joint);
  pending_ = true;
}

// ---------------------------------------------------------------- placing colliders

RigidBody* PhysicsWorld::OwnerFor(const Collider& collider) const {
  for (const Transform* t = &collider.Object().GetTransform(); t; t = t->Parent()) {
    for (const auto& component : t->Object().Components()) {
      auto* body = ComponentCast<RigidBody>(component.get());
      if (body && body->physics_ == this && body->listIndex_ >= 0 && !body->IsDestroyed())
        return body;
    }
  }
  return nullptr;
}

void PhysicsWorld::Flush() {
  if (!pending_) return;
  pending_ = false;
  for (std::size_t i = 0; i < pendingColliders_.size(); ++i) {
    Collider* c = pendingColliders_[i];
    if (!c) continue;  // left the world while it waited
    c->pendingSlot_ = -1;
    Unplace(*c, false);
    if (c->IsRunning()) Place(*c);
  }
  pendingColliders_.clear();
  for (std::size_t i = 0; i < dirtyBodies_.size(); ++i) {
    RigidBody* body = dirtyBodies_[i];
    if (!body) continue;  // left the world while it waited
    body->dirtySlot_ = -1;
    if (body->shapeDirty_ && body->listIndex_ >= 0) RebuildBody(*body);
    body->shapeDirty_ = false;
  }
  dirtyBodies_.clear();
  for (std::size_t i = 0; i < pendingJoints_.size(); ++i) {
    HingeJoint* joint = pendingJoints_[i];
    if (!joint->pending_) continue;
    joint->pending_ = false;
    if (joint->parked_) {
      UnparkJoint(*joint);
    } else if (joint->IsRunning()) {
      BuildJoint(*joint);
    }
  }
  pendingJoints_.clear();
  if (bodiesUnsorted_) SortBodies();
  if (delivering_ == 0) {
    impl_->retiredShapes.clear();
    impl_->retiredCompounds.clear();
  }
}

void PhysicsWorld::Place(Collider& c) {
  if (GoneObject(c.Object())) return;
  RigidBody* owner = OwnerFor(c);
  Transform& t = c.GetTransform();
  const Vec3 scale = t.LossyScale();
  c.shape_ = c.BuildShape(scale, owner != nullptr);
  if (!c.shape_) return;
  c.shapeScale_ = scale;
  c.syncedVersion_ = t.WorldVersion();
  c.syncedParent_ = t.Parent();
  c.layer_ = c.Object().Layer();
  if (owner) {
    c.owner_ = owner;
    owner->colliders_.push_back(&c);
    c.onOtherObject_ = &owner->Object() != &c.Object();
    if (c.onOtherObject_) {
      moving_.push_back(&c);
      c.inMovingList_ = true;
    }
    if (c.trigger_) {
      c.placement_ = Collider::Placement::Trigger;
      c.object_ = std::make_unique<btCollisionObject>();
      c.object_->setCollisionShape(c.shape_.get());
      c.object_->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                   btCollisionObject::CF_NO_CONTACT_RESPONSE);
      c.object_->setUserPointer(&c);
      c.object_->setUserIndex(bullet::kTriggerObject);
      c.listIndex_ = static_cast<int>(followers_.size());
      followers_.push_back(&c);
    } else {
      c.placement_ = Collider::Placement::Child;
      owner->children_.push_back(&c);
    }
    MarkBodyDirty(*owner);  // the body adds the shape (and the follower) when rebuilt
    return;
  }
  c.placement_ = Collider::Placement::Static;
  const btTransform pose =
      ObjectPose(t) * btTransform(btQuaternion::getIdentity(), ToBt(c.centre_ * scale));
  c.localPosition_ = FromBt(pose.getOrigin());
  c.localRotation_ = FromBt(pose.getRotation());
  c.object_ = std::make_unique<btCollisionObject>();
  c.object_->setCollisionShape(c.shape_.get());
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (c.trigger_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  c.object_->setCollisionFlags(flags);
  c.object_->setUserPointer(&c);
  c.object_->setUserIndex(bullet::kStaticObject);
  c.object_->setWorldTransform(pose);
  impl_->world.addCollisionObject(c.object_.get(), 1, -1);
  // Scenery never moves by itself: it only takes part when a body near it is awake.
  c.object_->setActivationState(ISLAND_SLEEPING);
  c.listIndex_ = static_cast<int>(statics_.size());
  statics_.push_back(&c);
  SceneryChanged(c, c.layer_);
  WakeAround(*c.object_);
}

void PhysicsWorld::Unplace(Collider& c, bool rebuildOwner) {
  using P = Collider::Placement;
  if (c.inMovingList_) {
    EraseValue(moving_, &c);
    c.inMovingList_ = false;
  }
  RigidBody* owner = c.owner_;
  switch (c.placement_) {
    case P::None:
      break;
    case P::Child: {
      EraseValue(owner->children_, &c);
      EraseValue(owner->colliders_, &c);
      if (rebuildOwner && owner->listIndex_ >= 0) {
        RebuildBody(*owner);  // at once: the body must not keep this shape
      } else {
        MarkBodyDirty(*owner);
      }
      break;
    }
    case P::Trigger:
    case P::Static: {
      std::vector<Collider*>& list = c.placement_ == P::Trigger ? followers_ : statics_;
      if (c.placement_ == P::Static) SceneryChanged(c, c.layer_);
      if (c.placement_ == P::Trigger) EraseValue(owner->colliders_, &c);
      if (c.object_->getBroadphaseHandle()) {
        WakeTouching(*c.object_);
        impl_->world.removeCollisionObject(c.object_.get());
      }
      const auto index = static_cast<std::size_t>(c.listIndex_);
      list[index] = list.back();
      list[index]->listIndex_ = c.listIndex_;
      list.pop_back();
      c.listIndex_ = -1;
      c.object_.reset();
      if (c.placement_ == P::Trigger && owner->listIndex_ >= 0)
        MarkBodyDirty(*owner);  // mass may move
      break;
    }
  }
  if (c.shape_) impl_->retiredShapes.push_back(std::move(c.shape_));
  c.placement_ = P::None;
  c.owner_ = nullptr;
  c.childIndex_ = -1;
}

void PhysicsWorld::RebuildBody(RigidBody& body) {
  btRigidBody& rb = *body.rb_;
  if (body.inWorld_) {
    impl_->world.removeRigidBody(&rb);
    body.inWorld_ = false;
  }
  Transform& t = body.GetTransform();
  const btTransform objectWorld = ObjectPose(t);
  const btTransform objectInverse = objectWorld.inverse();
  body.syncedScale_ = t.LossyScale();

  // Each shape's pose in the object's (unscaled) frame.
  auto poseInObject = [&](const Collider& c) {
    const Transform& ct = c.GetTransform();
    const btTransform world =
        ObjectPose(ct) * btTransform(btQuaternion::getIdentity(), ToBt(c.centre_ * c.shapeScale_));
    return objectInverse * world;
  };

  // Mass goes with the solid colliders, or with the triggers when there is nothing solid.
  // A member list reused between rebuilds: an arrow rebuilds on every hit.
  std::vector<Collider*>& massColliders = scratchColliders_;
  massColliders.clear();
  for (Collider* c : body.colliders_) {
    if (c->placement_ == Collider::Placement::Child) massColliders.push_back(c);
  }
  if (massColliders.empty()) {
    for (Collider* c : body.colliders_) massColliders.push_back(c);
  }
  btTransform massOffset = btTransform::getIdentity();
  btVector3 inertia(0.1f, 0.1f, 0.1f);  // a 0.5-radius ball per unit mass, when shapeless
  if (massColliders.size() == 1) {
    massOffset = poseInObject(*massColliders[0]);
    massColliders[0]->shape_->calculateLocalInertia(1, inertia);
  } else if (massColliders.size() > 1) {
    btCompoundShape combined(false, static_cast<int>(massColliders.size()));
    std::vector<btScalar> masses;
    float total = 0;
    for (Collider* c : massColliders) {
      combined.addChildShape(poseInObject(*c), c->shape_.get());
      masses.push_back(c->Volume(c->shapeScale_));
      total += masses.back();
    }
    for (btScalar& m : masses) m = total > 0 ? m / total : 1.0f / static_cast<float>(masses.size());
    combined.calculatePrincipalAxisTransform(masses.data(), massOffset, inertia);
  }
  body.massOffsetPosition_ = FromBt(massOffset.getOrigin());
  body.massOffsetRotation_ = FromBt(massOffset.getRotation());
  body.inertia_ = FromBt(inertia);
  const btTransform massInverse = massOffset.inverse();

  for (Collider* c : body.colliders_) {
    const btTransform local = massInverse * poseInObject(*c);
    c->localPosition_ = FromBt(local.getOrigin());
    c->localRotation_ = FromBt(local.getRotation());
  }

  if (body.compound_) impl_->retiredCompounds.push_back(std::move(body.compound_));
  if (body.children_.size() == 1) {
    rb.setCollisionShape(body.children_[0]->shape_.get());
    body.children_[0]->childIndex_ = 0;
  } else if (body.children_.size() > 1) {
    body.compound_ =
        std::make_unique<btCompoundShape>(false, static_cast<int>(body.children_.size()));
    for (std::size_t i = 0; i < body.children_.size(); ++i) {
      Collider* c = body.children_[i];
      body.compound_->addChildShape(Pose(c->localPosition_, c->localRotation_), c->shape_.get());
      c->childIndex_ = static_cast<int>(i);
    }
    rb.setCollisionShape(body.compound_.get());
  } else {
    rb.setCollisionShape(&impl_->emptyShape);
  }

  const btTransform bodyWorld = objectWorld * massOffset;
  rb.setWorldTransform(bodyWorld);
  rb.setInterpolationWorldTransform(bodyWorld);
  body.syncedLayer_ = body.Object().Layer();
  body.ApplyMassAndMode();
  impl_->world.addRigidBody(&rb, 1, -1);
  body.inWorld_ = true;
  body.syncedVersion_ = t.WorldVersion();
  body.syncedParent_ = t.Parent();
  body.depth_ = Depth(t);
  rb.activate(true);

  for (Collider* c : body.colliders_) {
    if (c->placement_ != Collider::Placement::Trigger) continue;
    c->object_->setWorldTransform(bodyWorld * Pose(c->localPosition_, c->localRotation_));
    if (!c->object_->getBroadphaseHandle())
      impl_->world.addCollisionObject(c->object_.get(), 1, -1);
    impl_->world.updateSingleAabb(c->object_.get());
  }
  body.shapeDirty_ = false;
}

void PhysicsWorld::RefreshBodyFilters(RigidBody& body) {
  if (!body.inWorld_) return;
  impl_->world.refreshBroadphaseProxy(body.rb_.get());
  for (Collider* c : body.colliders_) {
    if (c->placement_ == Collider::Placement::Trigger && c->object_->getBroadphaseHandle()) {
      impl_->world.refreshBroadphaseProxy(c->object_.get());
    }
  }
  body.rb_->activate(true);
}

void PhysicsWorld::Teleport(RigidBody& body) {
  Transform& t = body.GetTransform();
  const btTransform target =
      ObjectPose(t) * Pose(body.massOffsetPosition_, body.massOffsetRotation_);
  body.rb_->setWorldTransform(target);
  body.rb_->setInterpolationWorldTransform(target);
  body.rb_->activate(true);
  body.stillSteps_ = 0;
  body.syncedVersion_ = t.WorldVersion();
  impl_->world.updateSingleAabb(body.rb_.get());
}

void PhysicsWorld::SortBodies() {
  std::stable_sort(bodies_.begin(), bodies_.end(),
                   [](const RigidBody* a, const RigidBody* b) { return a->depth_ < b->depth_; });
  for (std::size_t i = 0; i < bodies_.size(); ++i) bodies_[i]->listIndex_ = static_cast<int>(i);
  bodiesUnsorted_ = false;
}

// ---------------------------------------------------------------- joints

void PhysicsWorld::BuildJoint(HingeJoint& joint) {
  if (joint.constraint_) return;
  RigidBody* a = joint.Object().Get<RigidBody>();
  if (!a || !a->inWorld_) {
    if (!a)
      Log::Error("HingeJoint on \"{}\" needs a RigidBody on the same object",
                 joint.Object().Name());
    return;
  }
  RigidBody* b = joint.connectedBody_.Get();
  if (joint.wantsConnectedBody_ && (!b || !b->inWorld_)) {
    // Only suspended, the other side comes back, and the joint is made then; gone, it stays
    // free.
    if (b && b->IsLive() && b->IsSuspended() && !joint.waiting_) {
      joint.waiting_ = true;
      waitingJoints_.push_back(&joint);
    }
    return;
  }
  if (b == a) {
    Log::Error("HingeJoint on \"{}\" is connected to its own body", joint.Object().Name());
    return;
  }
  const Transform& t = joint.GetTransform();
  const Vec3 axisLocal = joint.axis_;
  if (glm::dot(axisLocal, axisLocal) < 1e-12f) {
    Log::Error("HingeJoint on \"{}\" has a zero axis", joint.Object().Name());
    return;
  }
  const btVector3 pivot = ToBt(t.TransformPoint(joint.anchor_));
  const btVector3 axis = ToBt(glm::normalize(t.TransformDirection(axisLocal)));
  const btTransform& wa = a->rb_->getWorldTransform();
  const btVector3 pivotInA = wa.inverse() * pivot;
  const btVector3 axisInA = wa.getBasis().transpose() * axis;
  if (b) {
    const btTransform& wb = b->rb_->getWorldTransform();
    joint.constraint_ =
        std::make_unique<btHingeConstraint>(*a->rb_, *b->rb_, pivotInA, wb.inverse() * pivot,
                                            axisInA, wb.getBasis().transpose() * axis);
  } else {
    joint.constraint_ = std::make_unique<btHingeConstraint>(*a->rb_, pivotInA, axisInA);
  }
  if (joint.useLimits_) {
    joint.constraint_->setLimit(glm::radians(joint.minAngle_), glm::radians(joint.maxAngle_));
  }
  impl_->world.addConstraint(joint.constraint_.get(), true);
  joint.body_ = a;
  joint.connected_ = b;
  a->joints_.push_back(&joint);
  a->rb_->activate(true);
  if (b) {
    b->joints_.push_back(&joint);
    b->rb_->activate(true);
  }
}

void PhysicsWorld::FreeJoint(HingeJoint& joint) {
  if (!joint.constraint_) return;
  if (!joint.parked_) impl_->world.removeConstraint(joint.constraint_.get());
  joint.parked_ = false;
  joint.constraint_.reset();
  for (RigidBody* body : {joint.body_, joint.connected_}) {
    if (!body) continue;
    EraseValue(body->joints_, &joint);
    body->rb_->activate(true);
  }
  joint.body_ = nullptr;
  joint.connected_ = nullptr;
}

void PhysicsWorld::ParkJoint(HingeJoint& joint) {
  if (!joint.constraint_ || joint.parked_) return;
  impl_->world.removeConstraint(joint.constraint_.get());
  joint.parked_ = true;
}

// Back once the joint and both its bodies take part again; until then it waits, and the
// next of them to come back asks again.
void PhysicsWorld::UnparkJoint(HingeJoint& joint) {
  if (!joint.IsRunning()) return;
  for (RigidBody* body : {joint.body_, joint.connected_}) {
    if (body && !body->inWorld_) return;
  }
  impl_->world.addConstraint(joint.constraint_.get(), true);
  joint.parked_ = false;
  for (RigidBody* body : {joint.body_, joint.connected_}) {
    if (body) body->rb_->activate(true);
  }
}

// ---------------------------------------------------------------- scenery versions

void PhysicsWorld::SceneryChanged(const Collider& collider, int layer) {
  if (layer < 0 || layer >= kLayerCount) return;
  ++(collider.trigger_ ? triggerScenery_ : solidScenery_)[static_cast<std::size_t>(layer)];
}

std::uint64_t PhysicsWorld::SceneryVersion(LayerMask mask, TriggerHits triggers) const {
  // A sum of counters that only grow: it changes whenever one of them does.
  std::uint64_t sum = 0;
  for (int layer = 0; layer < kLayerCount; ++layer) {
    if (!(mask & LayerBit(layer))) continue;
    sum += solidScenery_[static_cast<std::size_t>(layer)];
    if (triggers == TriggerHits::Hit) sum += triggerScenery_[static_cast<std::size_t>(layer)];
  }
  return sum;
}

// ---------------------------------------------------------------- waking

void PhysicsWorld::NoteKinematicTouches(std::uint32_t at) {
  // Bullet wakes a dynamic body near an awake kinematic one on every step; a kinematic body
  // that has such a neighbour stays awake for it (see SyncAll). One put to sleep on purpose
  // (RigidBody::Sleep) and still asleep does not count: a still kinematic neighbour must not
  // wake it.
  btDispatcher& dispatcher = impl_->dispatcher;
  for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const btCollisionObject* sides[2] = {m->getBody0(), m->getBody1()};
    for (int s = 0; s < 2; ++s) {
      const btCollisionObject* self = sides[s];
      const btCollisionObject* other = sides[1 - s];
      if (self->getUserIndex() != bullet::kBodyObject || !self->isKinematicObject() ||
          other->isStaticOrKinematicObject() || !self->hasContactResponse())
        continue;
      if (!other->isActive() && other->getUserIndex() == bullet::kBodyObject &&
          static_cast<const RigidBody*>(other->getUserPointer())->heldAsleep_)
        continue;
      static_cast<RigidBody*>(self->getUserPointer())->touchedDynamicAt_ = at;
    }
  }
}

void PhysicsWorld::WakeTouching(btCollisionObject& object) {
  btDispatcher& dispatcher = impl_->dispatcher;
  for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const btCollisionObject* other = nullptr;
    if (m->getBody0() == &object) other = m->getBody1();
    if (m->getBody1() == &object) other = m->getBody0();
    if (other && other->getUserIndex() == bullet::kBodyObject)
      const_cast<btCollisionObject*>(other)->activate();
  }
}

void PhysicsWorld::WakeAround(btCollisionObject& object) {
  struct Waker : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
      auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
      if (o && o->getUserIndex() == bullet::kBodyObject && !o->isStaticOrKinematicObject())
        o->activate();
      return true;
    }
  } waker;
  btVector3 lo, hi;
  object.getCollisionShape()->getAabb(object.getWorldTransform(), lo, hi);
  impl_->broadphase.aabbTest(lo, hi, waker);
}

// ---------------------------------------------------------------- stepping

void PhysicsWorld::SyncTransforms() {
  SyncAll();
}

void PhysicsWorld::SyncAll() {
  Flush();
  if (sleptSinceStep_) {
    // A body put to sleep since the last step keeps no kinematic neighbour awake (awake, it
    // would wake the body in the coming step): the touches are counted again without it.
    sleptSinceStep_ = false;
    for (RigidBody* body : bodies_) {
      if (body->kinematic_ && body->touchedDynamicAt_ == stepCount_) body->touchedDynamicAt_ = 0;
    }
    NoteKinematicTouches(stepCount_);
    // Untouched now, and still for as long as one needs to come to rest: it sleeps now.
    for (RigidBody* body : bodies_) {
      if (body->kinematic_ && body->inWorld_ && body->touchedDynamicAt_ != stepCount_ &&
          body->rb_->isActive() && stepCount_ - body->movedAt_ >= kKinematicRestSteps) {
        body->rb_->forceActivationState(ISLAND_SLEEPING);
      }
    }
  }
  for (RigidBody* body : bodies_) {
    if (!body->inWorld_) continue;
    Transform& t = body->GetTransform();
    btRigidBody& rb = *body->rb_;
    if (body->heldAsleep_ && rb.isActive()) body->heldAsleep_ = false;  // woken since
    if (t.Parent() != body->syncedParent_) {
      body->syncedParent_ = t.Parent();
      body->depth_ = Depth(t);
      bodiesUnsorted_ = true;
    }
    if (body->Object().Layer() != body->syncedLayer_) {
      body->syncedLayer_ = body->Object().Layer();
      RefreshBodyFilters(*body);
    }
    const unsigned version = t.WorldVersion();
    if (version != body->syncedVersion_) {
      // Moved by code since the last step: the transform wins.
      body->syncedVersion_ = version;
      if (!SameVec(t.LossyScale(), body->syncedScale_, 1e-4f)) {
        for (Collider* c : body->colliders_) MarkPending(*c);
      }
      const btTransform target =
          ObjectPose(t) * Pose(body->massOffsetPosition_, body->massOffsetRotation_);
      rb.setWorldTransform(target);
      if (!body->kinematic_) {
        // Kinematic bodies keep the old pose as the interpolation pose: Bullet derives the
        // velocity they push with from the difference.
        rb.setInterpolationWorldTransform(target);
      }
      rb.activate(true);
      body->stillSteps_ = 0;
      body->movedAt_ = stepCount_;
    } else if (body->kinematic_ && body->touchedDynamicAt_ == stepCount_) {
      // Near a dynamic body: awake (and never put to sleep by Bullet either), so that it
      // keeps that body awake as a kinematic body always has.
      rb.activate(true);
      body->stillSteps_ = 0;
    } else if (body->kinematic_ && rb.isActive() && ++body->stillSteps_ >= kKinematicRestSteps) {
      // Still since the step that measured its velocity as zero: no bounds, broadphase or
      // velocity updates until code moves it again.
      rb.forceActivationState(ISLAND_SLEEPING);
    }
  }
  for (Collider* c : statics_) {
    const Transform& t = c->GetTransform();
    const unsigned version = t.WorldVersion();
    if (c->Object().Layer() != c->layer_) {
      SceneryChanged(*c, c->layer_);
      c->layer_ = c->Object().Layer();
      SceneryChanged(*c, c->layer_);
      impl_->world.refreshBroadphaseProxy(c->object_.get());
      WakeAround(*c->object_);
    }
    if (version == c->syncedVersion_) continue;
    c->syncedVersion_ = version;
    SceneryChanged(*c, c->layer_);
    if (t.Parent() != c->syncedParent_ || OwnerFor(*c) ||
        !SameVec(t.LossyScale(), c->shapeScale_, 1e-4f)) {
      c->syncedParent_ = t.Parent();
      MarkPending(*c);  // joined a body, or needs a new shape
      continue;
    }
    const btTransform pose =
        ObjectPose(t) * btTransform(btQuaternion::getIdentity(), ToBt(c->centre_ * c->shapeScale_));
    WakeAround(*c->object_);
    c->object_->setWorldTransform(pose);
    impl_->world.updateSingleAabb(c->object_.get());
    WakeAround(*c->object_);
  }
  for (Collider* c : moving_) {
    const Transform& t = c->GetTransform();
    const unsigned version = t.WorldVersion();
    if (version == c->syncedVersion_) continue;
    c->syncedVersion_ = version;
    if (t.Parent() != c->syncedParent_ || OwnerFor(*c) != c->owner_) {
      c->syncedParent_ = t.Parent();
      MarkPending(*c);
      continue;
    }
    // Moves with its body, or on its own within it (an animated child): only the latter
    // changes the body's shape.
    RigidBody& owner = *c->owner_;
    const btTransform objectWorld = ObjectPose(owner.GetTransform());
    const btTransform world =
        ObjectPose(t) * btTransform(btQuaternion::getIdentity(), ToBt(c->centre_ * c->shapeScale_));
    const btTransform local = Pose(owner.massOffsetPosition_, owner.massOffsetRotation_).inverse() *
                              objectWorld.inverse() * world;
    if (!SameVec(FromBt(local.getOrigin()), c->localPosition_, 1e-4f) ||
        std::abs(std::abs(glm::dot(FromBt(local.getRotation()), c->localRotation_)) - 1) > 1e-6f) {
      MarkBodyDirty(owner);
    }
  }
  if (pending_) Flush();
  if (bodiesUnsorted_) SortBodies();
  for (RigidBody* body : bodies_) {
    if (!body->inWorld_) continue;
    body->preStepVelocity_ = FromBt(body->rb_->getLinearVelocity());
    if (body->fastMover_) {
      const btTransform& pose = body->rb_->getWorldTransform();
      body->sweepStartPosition_ = FromBt(pose.getOrigin());
      body->sweepStartRotation_ = FromBt(pose.getRotation());
    }
  }
  UpdateFollowers();
}

void PhysicsWorld::UpdateFollowers() {
  for (Collider* c : followers_) {
    RigidBody* body = c->owner_;
    if (!body->inWorld_ || !c->object_->getBroadphaseHandle()) continue;
    if (c->Object().Layer() != c->layer_) {
      c->layer_ = c->Object().Layer();
      impl_->world.refreshBroadphaseProxy(c->object_.get());
    }
    if (!body->rb_->isActive()) {
      if (c->object_->getActivationState() != ISLAND_SLEEPING)
        c->object_->forceActivationState(ISLAND_SLEEPING);
      continue;
    }
    if (c->object_->getActivationState() != ACTIVE_TAG)
      c->object_->forceActivationState(ACTIVE_TAG);
    c->object_->setWorldTransform(body->rb_->getWorldTransform() *
                                  Pose(c->localPosition_, c->localRotation_));
    impl_->world.updateSingleAabb(c->object_.get());
  }
}

void PhysicsWorld::OnFixedStep(World&, float step) {
  lastStep_ = step;
  SyncAll();
  impl_->upkeep.Tend(impl_->broadphase);  // what came in since the last step
  impl_->triggerOverlaps.clear();
  impl_->world.stepSimulation(step, 0, step);
  impl_->upkeep.Tend(impl_->broadphase);  // what the step moved into the fixed set
  NoteKinematicTouches(stepCount_ + 1);
  found_.clear();
  Sweep();
  WriteBack();
  UpdateFollowers();
  GatherContacts();
  Deliver();
}

struct PhysicsWorld::SweepCallback : btCollisionWorld::ConvexResultCallback {
  const PhysicsWorld* physics = nullptr;
  const btCollisionObject* self = nullptr;  // the mover's own object (body or trigger)
  std::vector<SweepHit>* hits = nullptr;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return other && other != self && physics->ShouldPair(*self, *other);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool) override {
    hits->push_back({result.m_hitCollisionObject,
                     result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1,
                     float(result.m_hitFraction), FromBt(result.m_hitPointLocal),
                     FromBt(result.m_hitNormalLocal)});
    return m_closestHitFraction;  // keep every hit, not only the closest
  }
};

void PhysicsWorld::Sweep() {
  for (RigidBody* body : bodies_) {
    if (!body->fastMover_ || body->kinematic_ || !body->inWorld_) continue;
    btRigidBody& rb = *body->rb_;
    const btTransform start = Pose(body->sweepStartPosition_, body->sweepStartRotation_);
    const btTransform end = rb.getWorldTransform();
    const btVector3 motion = end.getOrigin() - start.getOrigin();
    if (motion.length2() < 1e-10f) continue;
    float clamp = 1;
    const btTransform massInverse =
        Pose(body->massOffsetPosition_, body->massOffsetRotation_).inverse();
    for (Collider* c : body->colliders_) {
      if (!c->shape_->isConvex()) continue;
      const btTransform local = Pose(c->localPosition_, c->localRotation_);
      const btCollisionObject* self = c->placement_ == Collider::Placement::Trigger
                                          ? static_cast<const btCollisionObject*>(c->object_.get())
                                          : static_cast<const btCollisionObject*>(&rb);
      sweepHits_.clear();
      SweepCallback callback;
      callback.physics = this;
      callback.self = self;
      callback.hits = &sweepHits_;
      impl_->world.convexSweepTest(static_cast<const btConvexShape*>(c->shape_.get()),
                                   start * local, end * local, callback);
      for (const SweepHit& hit : sweepHits_) {
        Collider* other = ColliderAt(*hit.object, hit.child);
        if (!other) continue;
        const bool trigger = c->trigger_ || !hit.object->hasContactResponse();
        // A solid mover stops where it first meets something solid it moves into.
        if (!trigger && glm::dot(hit.normal, FromBt(motion)) < 0)
          clamp = std::min(clamp, hit.fraction);
        Contact contact;
        contact.a = c;
        contact.b = other;
        contact.point = hit.point;
        contact.normalOnA = hit.normal;
        contact.order = std::max(1e-6f, hit.fraction);
        contact.count = 1;
        contact.trigger = trigger;
        // A little past the first touch, so the mover overlaps what it met (an arrow's tip
        // sits in the wall rather than on it).
        const float length = std::sqrt(float(motion.length2()));
        const float at = std::min(1.0f, hit.fraction + kMeetDepth / length);
        const btTransform met(start.getRotation().slerp(end.getRotation(), at),
                              start.getOrigin().lerp(end.getOrigin(), at));
        const btTransform object = met * massInverse;
        contact.mover = body;
        contact.moverPosition = FromBt(object.getOrigin());
        contact.moverRotation = FromBt(object.getRotation());
        found_.push_back(contact);
      }
    }
    if (clamp < 1) {
      btTransform stopped;
      stopped.setOrigin(start.getOrigin().lerp(end.getOrigin(), clamp));
      stopped.setRotation(start.getRotation().slerp(end.getRotation(), clamp));
      rb.setWorldTransform(stopped);
      rb.setInterpolationWorldTransform(stopped);
      impl_->world.updateSingleAabb(&rb);
    }
  }
}

void PhysicsWorld::WriteBack() {
  // Parents first, so a child written after its parent keeps its own world pose.
  for (RigidBody* body : bodies_) {
    if (!body->inWorld_ || body->kinematic_) continue;
    Transform& t = body->GetTransform();
    // A resting body is written only when a parent body moved it along in this pass.
    if (!body->rb_->isActive() && t.WorldVersion() == body->syncedVersion_) continue;
    const btTransform object = body->rb_->getWorldTransform() *
                               Pose(body->massOffsetPosition_, body->massOffsetRotation_).inverse();
    t.SetPositionAndRotation(FromBt(object.getOrigin()), FromBt(object.getRotation()));
  }
  for (RigidBody* body : bodies_) {
    if (body->inWorld_ && !body->kinematic_)
      body->syncedVersion_ = body->GetTransform().WorldVersion();
  }
}

// ---------------------------------------------------------------- contacts

void PhysicsWorld::GatherContacts() {
  btDispatcher& dispatcher = impl_->dispatcher;
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    const btCollisionObject& o0 = *m->getBody0();
    const btCollisionObject& o1 = *m->getBody1();
    const bool trigger = !o0.hasContactResponse() || !o1.hasContactResponse();
    const std::size_t first = found_.size();
    for (int j = 0; j < points; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      if (trigger && pt.getDistance() > 0) continue;  // a trigger needs a real overlap
      Collider* c0 = ColliderAt(o0, pt.m_index0);
      Collider* c1 = ColliderAt(o1, pt.m_index1);
      if (!c0 || !c1) continue;
      auto same = std::find_if(found_.begin() + static_cast<std::ptrdiff_t>(first), found_.end(),
                               [&](const Contact& k) { return k.a == c0 && k.b == c1; });
      if (same != found_.end()) {
        ++same->count;
        continue;
      }
      Contact contact;
      contact.a = c0;
      contact.b = c1;
      contact.point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
      contact.normalOnA = FromBt(pt.m_normalWorldOnB);
      contact.separation = pt.getDistance();
      contact.count = 1;
      contact.trigger = trigger;
      AddFound(contact);
    }
  }
  // Trigger callbacks hear only which collider they overlap: no point, normal or count.
  for (const auto& [c0, c1] : impl_->triggerOverlaps) {
    Contact contact;
    contact.a = c0;
    contact.b = c1;
    contact.count = 1;
    contact.trigger = true;
    AddFound(contact);
  }
  // One entry per pair, lower id first, sorted for the diff.
  ++stepCount_;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < found_.size(); ++i) {
    Contact& k = found_[i];
    const bool aliveA = AliveThisStep(*k.a);
    const bool aliveB = AliveThisStep(*k.b);
    if (!aliveA || !aliveB) {
      // Going away: keep it out of every later step of this frame too.
      if (!aliveA && k.a->IsRunning()) MarkPending(*k.a);
      if (!aliveB && k.b->IsRunning()) MarkPending(*k.b);
      continue;
    }
    if (k.a->id_ > k.b->id_) {
      std::swap(k.a, k.b);
      k.normalOnA = -k.normalOnA;
    }
    k.ka = k.a->id_;
    k.kb = k.b->id_;
    if (kept != i) found_[kept] = k;
    ++kept;
  }
  found_.resize(kept);
  auto less = [](const Contact& x, const Contact& y) {
    if (x.ka != y.ka) return x.ka < y.ka;
    if (x.kb != y.kb) return x.kb < y.kb;
    if (x.trigger != y.trigger) return x.trigger < y.trigger;
    return x.order < y.order;
  };
  std::sort(found_.begin(), found_.end(), less);
  std::size_t out = 0;
  for (std::size_t i = 0; i < found_.size(); ++i) {
    Contact& k = found_[i];
    if (out > 0) {
      Contact& prev = found_[out - 1];
      if (prev.a == k.a && prev.b == k.b && prev.trigger == k.trigger) {
        prev.count += k.count;  // the earliest meeting was sorted first and is kept
        continue;
      }
    }
    if (out != i) found_[out] = k;
    ++out;
  }
  found_.resize(out);
}

void PhysicsWorld::AddFound(Contact& contact) {
  // A fast mover already touching at the start of the step met it there.
  for (Collider* side : {contact.a, contact.b}) {
    RigidBody* mover = side->owner_;
    if (!mover || !mover->fastMover_ || mover->kinematic_ || contact.mover) continue;
    const btTransform object =
        Pose(mover->sweepStartPosition_, mover->sweepStartRotation_) *
        Pose(mover->massOffsetPosition_, mover->massOffsetRotation_).inverse();
    contact.mover = mover;
    contact.moverPosition = FromBt(object.getOrigin());
    contact.moverRotation = FromBt(object.getRotation());
  }
  found_.push_back(contact);
}

bool PhysicsWorld::AliveThisStep(Collider& c) const {
  // Many contacts share a collider; walk its ancestors once per step.
  if (c.aliveStep_ != stepCount_) {
    c.aliveStep_ = stepCount_;
    c.alive_ = Alive(c);
  }
  return c.alive_;
}

void PhysicsWorld::Deliver() {
  // Diff against the last step.
  events_.clear();
  exits_.clear();
  enters_.clear();
  std::size_t i = 0, j = 0;
  auto keyLess = [](const Contact& x, const Contact& y) {
    if (x.ka != y.ka) return x.ka < y.ka;
    if (x.kb != y.kb) return x.kb < y.kb;
    return x.trigger < y.trigger;
  };
  while (i < contacts_.size() || j < found_.size()) {
    if (j == found_.size() || (i < contacts_.size() && keyLess(contacts_[i], found_[j]))) {
      if (!contacts_[i].dead) exits_.push_back(contacts_[i]);
      ++i;
    } else if (i == contacts_.size() || keyLess(found_[j], contacts_[i])) {
      found_[j].seen = 0;
      enters_.push_back(static_cast<std::uint32_t>(j));
      ++j;
    } else {
      const bool carried = !contacts_[i].dead;
      found_[j].seen = carried ? 3 : 0;
      if (carried) {
        events_.push_back({Event::kStay, static_cast<std::uint32_t>(j)});
      } else {
        enters_.push_back(static_cast<std::uint32_t>(j));
      }
      ++i;
      ++j;
    }
  }
  contacts_.swap(found_);
  // Exits, then enters in the order met, then stays (already in events_, moved behind).
  const std::size_t stays = events_.size();
  std::sort(enters_.begin(), enters_.end(), [&](std::uint32_t x, std::uint32_t y) {
    if (contacts_[x].order != contacts_[y].order) return contacts_[x].order < contacts_[y].order;
    return x < y;
  });
  events_.resize(stays + exits_.size() + enters_.size());
  std::move_backward(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(stays),
                     events_.end());
  std::size_t e = 0;
  for (std::uint32_t k = 0; k < exits_.size(); ++k) events_[e++] = {Event::kExit, k};
  for (std::uint32_t k : enters_) events_[e++] = {Event::kEnter, k};

  ++delivering_;
  for (std::size_t e = 0; e < events_.size(); ++e) {
    const Event event = events_[e];
    if (event.kind == Event::kExit) {
      const Contact exit = exits_[event.index];
      DeliverOne(exit, Event::kExit, 3);
      continue;
    }
    if (contacts_[event.index].dead) continue;
    if (event.kind == Event::kEnter && contacts_[event.index].mover)
      PlaceMover(contacts_[event.index]);
    if (event.kind == Event::kEnter) {
      // Side a first; if its callback ended the contact, side b never hears of it.
      contacts_[event.index].seen |= 1;
      DeliverOne(Contact(contacts_[event.index]), Event::kEnter, 1);
      if (contacts_[event.index].dead) continue;
      contacts_[event.index].seen |= 2;
      DeliverOne(Contact(contacts_[event.index]), Event::kEnter, 2);
    } else {
      DeliverOne(Contact(contacts_[event.index]), Event::kStay, 3);
    }
  }
  --delivering_;
  ReleaseMovers();
  if (delivering_ == 0) {
    std::erase_if(contacts_, [](const Contact& k) { return k.dead; });
    impl_->retiredShapes.clear();
    impl_->retiredCompounds.clear();
  }
}

void PhysicsWorld::PlaceMover(const Contact& contact) {
  // Enter callbacks of a fast mover see it where it met the collider, so that what they do
  // (stick it there, cast a ray ahead of it) happens at the point of contact.
  RigidBody& mover = *contact.mover;
  if (!mover.inWorld_ || mover.kinematic_) return;
  Transform& t = mover.GetTransform();
  if (mover.placedForContact_ && t.WorldVersion() != mover.placedVersion_)
    return;  // a callback moved it
  t.SetPositionAndRotation(contact.moverPosition, contact.moverRotation);
  mover.placedVersion_ = t.WorldVersion();
  if (!mover.placedForContact_) {
    mover.placedForContact_ = true;
    placedMovers_.push_back(&mover);
  }
}

void PhysicsWorld::ReleaseMovers() {
  for (std::size_t i = 0; i < placedMovers_.size(); ++i) {
    RigidBody& mover = *placedMovers_[i];
    mover.placedForContact_ = false;
    Transform& t = mover.GetTransform();
    if (!mover.inWorld_ || t.WorldVersion() != mover.placedVersion_)
      continue;  // moved by a callback: synced later
    if (mover.kinematic_) {
      Teleport(mover);  // stopped by a callback: it stays where it met
      continue;
    }
    const btTransform object = mover.rb_->getWorldTransform() *
                               Pose(mover.massOffsetPosition_, mover.massOffsetRotation_).inverse();
    t.SetPositionAndRotation(FromBt(object.getOrigin()), FromBt(object.getRotation()));
    mover.syncedVersion_ = t.WorldVersion();
  }
  placedMovers_.clear();
}

void PhysicsWorld::DeliverOne(const Contact& contact, int kind, int sides) {
  auto velocityOf = [](const RigidBody* body) {
    if (!body || !body->rb_) return Vec3(0);
    return body->kinematic_ ? FromBt(body->rb_->getLinearVelocity()) : body->preStepVelocity_;
  };
  for (int side = 1; side <= 2; ++side) {
    if (!(sides & side)) continue;
    Collider& self = side == 1 ? *contact.a : *contact.b;
    Collider& other = side == 1 ? *contact.b : *contact.a;
    SceneObject* receivers[2] = {&self.Object(), self.owner_ ? &self.owner_->Object() : nullptr};
    if (receivers[1] == receivers[0]) receivers[1] = nullptr;
    Collision collision;
    if (!contact.trigger) {
      collision.collider = &other;
      collision.body = other.owner_;
      collision.object = &other.Object();
      if (kind != Event::kExit) {
        collision.contact.point = contact.point;
        collision.contact.normal = side == 1 ? contact.normalOnA : -contact.normalOnA;
        collision.contact.separation = contact.separation;
        collision.contactCount = contact.count;
      }
      collision.relativeVelocity = velocityOf(other.owner_) - velocityOf(self.owner_);
    }
    for (SceneObject* receiver : receivers) {
      if (!receiver || GoneObject(*receiver)) continue;
      const auto& components = receiver->Components();
      // Callbacks may add components; those wait for the next contact.
      const std::size_t count = components.size();
      for (std::size_t i = 0; i < count && i < components.size(); ++i) {
        Component& c = *components[i];
        if (!c.IsRunning()) continue;
        if (contact.trigger) {
          switch (kind) {
            case Event::kEnter:
              c.OnTriggerEnter(other);
              break;
            case Event::kStay:
              c.OnTriggerStay(other);
              break;
            default:
              c.OnTriggerExit(other);
              break;
          }
        } else {
          switch (kind) {
            case Event::kEnter:
              c.OnCollisionEnter(collision);
              break;
            case Event::kStay:
              c.OnCollisionStay(collision);
              break;
            default:
              c.OnCollisionExit(collision);
              break;
          }
        }
      }
    }
  }
}

void PhysicsWorld::EndContactsOf(Collider& collider) {
  ++delivering_;
  for (std::size_t i = 0; i < contacts_.size(); ++i) {
    if (contacts_[i].dead || (contacts_[i].a != &collider && contacts_[i].b != &collider)) continue;
    contacts_[i].dead = true;
    const int seen = contacts_[i].seen;
    if (seen) DeliverOne(Contact(contacts_[i]), Event::kExit, seen);
  }
  --delivering_;
  if (delivering_ == 0) std::erase_if(contacts_, [](const Contact& k) { return k.dead; });
}

// ---------------------------------------------------------------- queries

namespace {
// Whether a collider is on the object or below it.
bool Under(const Collider& c, const SceneObject* root) {
  return root && c.GetTransform().IsChildOf(root->GetTransform());
}

struct RayCallback : btCollisionWorld::RayResultCallback {
  const PhysicsWorld* physics = nullptr;
  Collider* (*colliderAt)(const PhysicsWorld&, const btCollisionObject&, int) = nullptr;
  LayerMask mask = kAllLayers;
  const SceneObject* ignored = nullptr;
  bool hitTriggers = true;
  Collider* hit = nullptr;
  btVector3 normal{0, 0, 0};

  // Objects the ray cannot report are left out before their shapes are tested.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!o) return false;
    if (o->getUserIndex() == bullet::kBodyObject) {
      const auto* body = static_cast<const RigidBody*>(o->getUserPointer());
      for (const Collider* c : body->Colliders()) {
        if ((mask & LayerBit(c->Object().Layer())) && !Under(*c, ignored)) return true;
      }
      return false;
    }
    if (!hitTriggers && !o->hasContactResponse()) return false;
    if (o->getUserIndex() != bullet::kTriggerObject && o->getUserIndex() != bullet::kStaticObject)
      return false;
    const auto* c = static_cast<const Collider*>(o->getUserPointer());
    return (mask & LayerBit(c->Object().Layer())) && !Under(*c, ignored);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result,
                           bool normalInWorldSpace) override {
    const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = colliderAt(*physics, *result.m_collisionObject, child);
    if (!c || !(mask & LayerBit(c->Object().Layer())) || Under(*c, ignored) || !Alive(*c))
      return m_closestHitFraction;
    m_closestHitFraction = result.m_hitFraction;
    m_collisionObject = result.m_collisionObject;
    hit = c;
    normal = normalInWorldSpace ? result.m_hitNormalLocal
                                : result.m_collisionObject->getWorldTransform().getBasis() *
                                      result.m_hitNormalLocal;
    return result.m_hitFraction;
  }
};

// Boxes and spheres (most of a level's colliders) are met in closed form: Bullet tests every
// convex shape by iterating toward the hit. Like Bullet, a ray that starts inside a shape
// does not meet it. False when the shape is of another kind.
bool RayTestSimpleShape(btCollisionObject& object, const btVector3& from, const btVector3& to,
                        btCollisionWorld::RayResultCallback& callback) {
  const btCollisionShape& shape = *object.getCollisionShape();
  const btTransform& pose = object.getWorldTransform();
  btScalar fraction = 0;
  btVector3 normal(0, 0, 0);
  if (shape.getShapeType() == BOX_SHAPE_PROXYTYPE) {
    const btVector3 half = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
    const btTransform inverse = pose.inverse();
    const btVector3 start = inverse * from;
    const btVector3 delta = inverse * to - start;
    btScalar enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
    int enterAxis = -1;
    for (int axis = 0; axis < 3; ++axis) {
      if (std::abs(delta[axis]) < SIMD_EPSILON) {
        if (start[axis] < -half[axis] || start[axis] > half[axis]) return true;  // beside it
        continue;
      }
      btScalar t0 = (-half[axis] - start[axis]) / delta[axis];
      btScalar t1 = (half[axis] - start[axis]) / delta[axis];
      if (t0 > t1) std::swap(t0, t1);
      if (t0 > enter) enter = t0, enterAxis = axis;
      leave = std::min(leave, t1);
    }
    if (enterAxis < 0 || enter < 0 || enter > leave || enter > callback.m_closestHitFraction)
      return true;  // missed, starts inside, or farther than what was already met
    btVector3 local(0, 0, 0);
    local[enterAxis] = delta[enterAxis] > 0 ? -1 : 1;
    fraction = enter;
    normal = pose.getBasis() * local;
  } else if (shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    const btScalar radius = static_cast<const btSphereShape&>(shape).getRadius();
    const btVector3 start = from - pose.getOrigin();
    const btVector3 delta = to - from;
    const btScalar a = delta.length2();
    const btScalar b = start.dot(delta);
    const btScalar c = start.length2() - radius * radius;
    if (c <= 0 || a <= 0) return true;  // starts inside
    const btScalar discriminant = b * b - a * c;
    if (discriminant < 0) return true;
    const btScalar enter = (-b - std::sqrt(discriminant)) / a;
    if (enter < 0 || enter > callback.m_closestHitFraction) return true;
    fraction = enter;
    normal = (start + delta * enter).normalized();
  } else {
    return false;
  }
  btCollisionWorld::LocalRayResult result(&object, nullptr, normal, fraction);
  callback.addSingleResult(result, true);
  return true;
}

// Bullet's broadphase ray test visits every proxy along the whole ray before any shape is
// tested, so a ray across a long level costs as much as the level is long. This walk goes
// through both of the broadphase's trees nearer child first and skips every node that
// starts beyond the nearest hit so far.
void RayTestNearestFirst(btDbvtBroadphase& broadphase, const btVector3& from, const btVector3& to,
                         btCollisionWorld::RayResultCallback& callback,
                         btAlignedObjectArray<const btDbvtNode*>& stack) {
  const btVector3 delta = to - from;
  btVector3 inverse;
  for (int axis = 0; axis < 3; ++axis)
    inverse[axis] = delta[axis] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / delta[axis];
  // Entry fraction of the ray into a box, or a value above 1 when it misses the box.
  auto entry = [&](const btDbvtVolume& box) {
    btScalar enter = 0, leave = callback.m_closestHitFraction;
    for (int axis = 0; axis < 3; ++axis) {
      btScalar t0 = (box.Mins()[axis] - from[axis]) * inverse[axis];
      btScalar t1 = (box.Maxs()[axis] - from[axis]) * inverse[axis];
      if (t0 > t1) std::swap(t0, t1);
      enter = std::max(enter, t0);
      leave = std::min(leave, t1);
      if (enter > leave) return btScalar(2);
    }
    return enter;
  };
  const btTransform rayFrom(btQuaternion::getIdentity(), from);
  const btTransform rayTo(btQuaternion::getIdentity(), to);
  stack.resize(0);
  for (const btDbvt& tree : broadphase.m_sets) {
    if (tree.m_root) stack.push_back(tree.m_root);
  }
  while (stack.size() > 0) {
    const btDbvtNode* node = stack[stack.size() - 1];
    stack.pop_back();
    if (entry(node->volume) > callback.m_closestHitFraction) continue;
    if (node->isleaf()) {
      auto* proxy = static_cast<btBroadphaseProxy*>(node->data);
      auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
      if (!callback.needsCollision(proxy)) continue;
      if (!RayTestSimpleShape(*object, from, to, callback)) {
        btCollisionWorld::rayTestSingle(rayFrom, rayTo, object, object->getCollisionShape(),
                                        object->getWorldTransform(), callback);
      }
      continue;
    }
    const btScalar near0 = entry(node->childs[0]->volume);
    const btScalar near1 = entry(node->childs[1]->volume);
    // The nearer child goes on top, so it is tested first.
    const int first = near0 <= near1 ? 0 : 1;
    if (std::max(near0, near1) <= 1) stack.push_back(node->childs[1 - first]);
    if (std::min(near0, near1) <= 1) stack.push_back(node->childs[first]);
  }
}
}  // namespace

std::optional<RaycastHit> PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction,
                                                float maxDistance, LayerMask mask,
                                                TriggerHits triggers, const SceneObject* ignored) {
  Flush();
  const float length2 = glm::dot(direction, direction);
  if (!(length2 > 1e-12f) || !(maxDistance > 0) || !std::isfinite(length2)) return std::nullopt;
  const Vec3 dir = direction / std::sqrt(length2);
  float length = maxDistance;
  if (!std::isfinite(length)) {
    // As far as the scene reaches: past the farthest corner of everything's bounds.
    btVector3 lo, hi;
    impl_->broadphase.getBroadphaseAabb(lo, hi);
    const Vec3 l = FromBt(lo), h = FromBt(hi);
    float farthest = 0;
    for (int corner = 0; corner < 8; ++corner) {
      const Vec3 p((corner & 1) ? h.x : l.x, (corner & 2) ? h.y : l.y, (corner & 4) ? h.z : l.z);
      farthest = std::max(farthest, glm::length(p - origin));
    }
    length = farthest + 1;
  }
  const btVector3 from = ToBt(origin);
  const btVector3 to = ToBt(origin + dir * length);
  RayCallback callback;
  callback.physics = this;
  callback.colliderAt = [](const PhysicsWorld& p, const btCollisionObject& o, int child) {
    return p.ColliderAt(o, child);
  };
  callback.mask = mask;
  callback.ignored = ignored;
  callback.hitTriggers = triggers == TriggerHits::Hit;
  RayTestNearestFirst(impl_->broadphase, from, to, callback, impl_->rayStack);
  if (!callback.hit) return std::nullopt;
  RaycastHit hit;
  hit.distance = callback.m_closestHitFraction * length;
  hit.point = origin + dir * hit.distance;
  Vec3 normal = FromBt(callback.normal);
  if (glm::dot(normal, normal) > 0) normal = glm::normalize(normal);
  if (glm::dot(normal, dir) > 0) normal = -normal;
  hit.normal = normal;
  hit.collider = callback.hit;
  hit.body = callback.hit->Body();
  hit.object = &callback.hit->Object();
  return hit;
}

SceneObject* PhysicsWorld::PickObject(const Vec3& origin, const Vec3& direction, float maxDistance,
                                      LayerMask mask) {
  const auto hit = Raycast(origin, direction, maxDistance, mask, TriggerHits::Hit);
  return hit ? hit->object : nullptr;
}

}  // namespace ql
