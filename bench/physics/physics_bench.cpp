// One physics step of a busy moment: 40 ragdolls of 11 bodies resting on a platform, 30
// arrows in flight and 200 ray casts; once through our layer and once built directly on
// Bullet, in the same binary. The comparison benchmark steps both worlds side by side and
// reports how much our layer adds to Bullet's own step.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <time.h>
#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"

namespace ql {
namespace {

constexpr float kStep = 0.015f;
constexpr int kRagdolls = 40;
constexpr int kArrows = 30;
constexpr int kRays = 200;
// At a step of 0.015 s an arrow covers 600 * 0.015 = 9 units per step, three times the length of
// its 3-unit shaft.
constexpr float kArrowSpeed = 600;
constexpr float kSleepLinear = 1.5f;
constexpr float kSleepAngular = 1.0f;

// A ragdoll lying on its back along +z, as nested bones.
enum class Shape { Sphere, CapsuleX, CapsuleZ };
// Poses are written for an unrotated ragdoll in root space, not relative to the parent bone.
// Height is a capsule's full length with both caps; spheres leave it 0.
struct Bone {
  // Index into kBones. Both scenes look the parent up while building, so a parent must stand
  // before its children in the table.
  int parent;  // -1: root
  Shape shape;
  float radius;
  float height;
  Vec3 position;  // relative to the ragdoll's root
  // Also in root space, so each scene converts it into the bone's own frame. The root's pivot and
  // axis are not read, since it gets no joint.
  Vec3 pivot;     // joint with the parent
  Vec3 axis;
  float mass;
};
const Bone kBones[] = {
    {-1, Shape::Sphere, 1.2f, 0, {0, 1.2f, 0}, {0, 0, 0}, {1, 0, 0}, 3},               // hips
    {0, Shape::CapsuleZ, 1.0f, 5, {0, 1.2f, 3.5f}, {0, 1.2f, 1}, {1, 0, 0}, 3},        // spine
    {1, Shape::Sphere, 1.0f, 0, {0, 1.2f, 7.5f}, {0, 1.2f, 6.25f}, {1, 0, 0}, 1},      // head
    {1, Shape::CapsuleX, 0.5f, 3, {2.7f, 1.2f, 5.5f}, {1.1f, 1.2f, 5.5f}, {0, 0, 1}, 1},    // upper arms
    {1, Shape::CapsuleX, 0.5f, 3, {-2.7f, 1.2f, 5.5f}, {-1.1f, 1.2f, 5.5f}, {0, 0, 1}, 1},
    {3, Shape::CapsuleX, 0.45f, 3, {5.8f, 1.2f, 5.5f}, {4.25f, 1.2f, 5.5f}, {0, 0, 1}, 1},  // forearms
    {4, Shape::CapsuleX, 0.45f, 3, {-5.8f, 1.2f, 5.5f}, {-4.25f, 1.2f, 5.5f}, {0, 0, 1}, 1},
    {0, Shape::CapsuleZ, 0.6f, 4, {0.8f, 1.2f, -3.2f}, {0.8f, 1.2f, -1.1f}, {1, 0, 0}, 1},  // thighs
    {0, Shape::CapsuleZ, 0.6f, 4, {-0.8f, 1.2f, -3.2f}, {-0.8f, 1.2f, -1.1f}, {1, 0, 0}, 1},
    {7, Shape::CapsuleZ, 0.5f, 4, {0.8f, 1.2f, -7.4f}, {0.8f, 1.2f, -5.3f}, {1, 0, 0}, 1},  // shins
    {8, Shape::CapsuleZ, 0.5f, 4, {-0.8f, 1.2f, -7.4f}, {-0.8f, 1.2f, -5.3f}, {1, 0, 0}, 1},
};

// A grid of 8 columns and 5 rows, 20 units apart. The row relies on integer division: i = 39 gives
// column 7 and row 4, so (70, 0, 40).
Vec3 RagdollOrigin(int i) { return {-70.0f + 20.0f * static_cast<float>(i % 8), 0, -40.0f + 20.0f * static_cast<float>(i / 8)}; }
// Arrows fly along +z through the ragdoll columns at hip height, staggered.
Vec3 ArrowStart(int i) {
  // The i % 3 term shifts x by -0.8, 0 or 0.8 within a column. The last arrow, i = 29, starts at x
  // = 30 + 0.8 and z = 140, still short of the wrap at 150 in Step.
  return {-70.0f + 20.0f * static_cast<float>(i % 8) + (i % 3 - 1) * 0.8f, 1.2f, -150.0f + 10.0f * static_cast<float>(i)};
}
// The rays form a diagonal over the ragdoll grid, from (-80, -44) to (79.2, 45.55) in x and z.
// That stays above the platform, which reaches 200 units each way.
Vec3 RayOrigin(int i) { return {-80.0f + 0.8f * static_cast<float>(i), 50, -44.0f + 0.45f * static_cast<float>(i)}; }
const Vec3 kDown{0, -1, 0};

// ---------------------------------------------------------------- through our layer

class OurScene {
 public:
  OurScene() : physics_(PhysicsWorld::Of(world_)) {
    world_.Time().SetFixedDeltaTime(kStep);
    SceneObject& platform = world_.CreateObject("Platform");
    platform.GetTransform().SetPosition({0, -1, 0});
    // Full size here, while Bullet's box takes half extents. Centred at y = -1 and 2 thick, its
    // top lies at y = 0, where the hips' sphere (radius 1.2 at height 1.2) just touches it.
    platform.AddComponent<BoxCollider>().SetSize({400, 2, 400});
    for (int r = 0; r < kRagdolls; ++r) {
      // Filled in table order, so that an index in kBones is also the index here. It starts empty
      // for every ragdoll, which keeps joints within one ragdoll.
      std::vector<SceneObject*> bones;
      for (const Bone& bone : kBones) {
        SceneObject* parent = bone.parent >= 0 ? bones[static_cast<std::size_t>(bone.parent)] : nullptr;
        SceneObject& o = world_.CreateObject("Bone", parent);
        o.GetTransform().SetPosition(RagdollOrigin(r) + bone.position);
        if (bone.shape == Shape::Sphere) {
          o.AddComponent<SphereCollider>().SetRadius(bone.radius);
        } else {
          auto& capsule = o.AddComponent<CapsuleCollider>();
          capsule.SetRadius(bone.radius);
          capsule.SetHeight(bone.height);
          capsule.SetAxis(bone.shape == Shape::CapsuleX ? CapsuleAxis::X : CapsuleAxis::Z);
        }
        RigidBody& body = o.AddComponent<RigidBody>();
        body.SetMass(bone.mass);
        if (parent) {
          auto& joint = o.AddComponent<HingeJoint>();
          joint.SetConnectedBody(parent->Get<RigidBody>());
          // The bones start unrotated, so subtracting the position is enough to get the anchor in
          // the bone's frame. For the head: z 6.25 - 7.5 = -1.25.
          joint.SetAnchor(bone.pivot - bone.position);
          joint.SetAxis(bone.axis);
        }
        bones.push_back(&o);
      }
    }
    for (int i = 0; i < kArrows; ++i) {
      SceneObject& o = world_.CreateObject("Arrow");
      o.GetTransform().SetPosition(ArrowStart(i));
      auto& shaft = o.AddComponent<BoxCollider>();
      shaft.SetSize({0.3f, 0.3f, 3});
      // As a trigger the shaft reports what it touches without pushing it; the Bullet scene gets
      // the same with CF_NO_CONTACT_RESPONSE.
      shaft.SetTrigger(true);
      RigidBody& body = o.AddComponent<RigidBody>();
      body.SetMass(50);
      body.SetUseGravity(false);
      body.SetFastMover(true);
      body.SetVelocity({0, 0, kArrowSpeed});
      arrows_.push_back(&body);
    }
  }

  // Calls the physics step directly instead of stepping the whole world, so that the other phases
  // of a frame stay out of the measurement. The work must match BulletScene::Step for the
  // comparison to mean anything.
  void Step() {
    for (RigidBody* arrow : arrows_) {
      const Vec3 p = arrow->GetTransform().Position();
      // Sends an arrow back to the start of its lane so that the load never runs out. Subtracting
      // 300 instead of setting a fixed z keeps the stagger: 154 becomes -146.
      if (p.z > 150) arrow->SetPosition({p.x, p.y, p.z - 300});
    }
    physics_.OnFixedStep(world_, kStep);
    for (int i = 0; i < kRays; ++i) {
      const auto hit = physics_.Raycast(RayOrigin(i), kDown);
      hits_ += hit ? 1 : 0;
    }
  }
  std::size_t Hits() const { return hits_; }

 private:
  // Must stay declared before physics_, whose initialiser uses it.
  World world_;
  PhysicsWorld& physics_;
  std::vector<RigidBody*> arrows_;
  std::size_t hits_ = 0;
};

// ---------------------------------------------------------------- Bullet alone

btVector3 Bt(const Vec3& v) { return {v.x, v.y, v.z}; }

// Builds the same scene from the same tables. Bullet's world does not own what is added to it, so
// this class holds the shapes, bodies and hinges and detaches them itself at the end.
class BulletScene {
 public:
  BulletScene() {
    world_.setGravity(btVector3(0, -98.1f, 0));
    platformShape_ = std::make_unique<btBoxShape>(btVector3(200, 1, 200));
    platform_ = std::make_unique<btCollisionObject>();
    platform_->setCollisionShape(platformShape_.get());
    platform_->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -1, 0)));
    platform_->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    world_.addCollisionObject(platform_.get(), btBroadphaseProxy::StaticFilter,
                              btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    // Bullet skips a pair when neither object is active. With the platform marked as sleeping, a
    // sleeping ragdoll on it costs no contact work.
    platform_->setActivationState(ISLAND_SLEEPING);
    for (int r = 0; r < kRagdolls; ++r) {
      std::vector<btRigidBody*> bones;
      for (const Bone& bone : kBones) {
        btCollisionShape* shape = nullptr;
        if (bone.shape == Shape::Sphere) {
          shape = Keep(std::make_unique<btSphereShape>(bone.radius));
        } else if (bone.shape == Shape::CapsuleX) {
          // Bullet wants the distance between the cap centres, not the full length: an upper arm
          // of height 3 and radius 0.5 gives 3 - 1 = 2.
          shape = Keep(std::make_unique<btCapsuleShapeX>(bone.radius, bone.height - 2 * bone.radius));
        } else {
          shape = Keep(std::make_unique<btCapsuleShapeZ>(bone.radius, bone.height - 2 * bone.radius));
        }
        btVector3 inertia;
        shape->calculateLocalInertia(bone.mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(bone.mass, nullptr, shape, inertia);
        info.m_startWorldTransform.setOrigin(Bt(RagdollOrigin(r) + bone.position));
        // Bullet scales the spin by (1 - damping)^dt, so this value makes it decay as exp(-0.05 *
        // dt), about 0.99925 per step.
        info.m_angularDamping = 1 - std::exp(-0.05f);
        auto body = std::make_unique<btRigidBody>(info);
        body->setSleepingThresholds(kSleepLinear, kSleepAngular);
        world_.addRigidBody(body.get());
        if (bone.parent >= 0) {
          btRigidBody* parent = bones[static_cast<std::size_t>(bone.parent)];
          const btVector3 pivot = Bt(RagdollOrigin(r) + bone.pivot);
          // The constructor takes the pivot in each body's own frame, hence the two inverse
          // transforms. The axis needs no conversion because both bodies start unrotated.
          auto hinge = std::make_unique<btHingeConstraint>(
              *body, *parent, body->getWorldTransform().inverse() * pivot, parent->getWorldTransform().inverse() * pivot,
              Bt(bone.axis), Bt(bone.axis));
          // The flag turns off collisions between the two linked bodies. Some overlap as built:
          // the hips reach z = 1.2 and the spine begins at z = 1.0, so contacts would fight the
          // hinge.
          world_.addConstraint(hinge.get(), true);
          hinges_.push_back(std::move(hinge));
        }
        bones.push_back(body.get());
        bodies_.push_back(std::move(body));
      }
    }
    arrowShape_ = std::make_unique<btBoxShape>(btVector3(0.15f, 0.15f, 1.5f));
    for (int i = 0; i < kArrows; ++i) {
      btVector3 inertia;
      arrowShape_->calculateLocalInertia(50, inertia);
      btRigidBody::btRigidBodyConstructionInfo info(50, nullptr, arrowShape_.get(), inertia);
      info.m_startWorldTransform.setOrigin(Bt(ArrowStart(i)));
      info.m_angularDamping = 1 - std::exp(-0.05f);
      auto arrow = std::make_unique<btRigidBody>(info);
      arrow->setCollisionFlags(arrow->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
      arrow->setSleepingThresholds(kSleepLinear, kSleepAngular);
      // Has to be set before addRigidBody, which otherwise gives the body the world's gravity.
      arrow->setFlags(arrow->getFlags() | BT_DISABLE_WORLD_GRAVITY);
      world_.addRigidBody(arrow.get());
      arrow->setGravity(btVector3(0, 0, 0));
      arrow->setLinearVelocity(btVector3(0, 0, kArrowSpeed));
      arrows_.push_back(std::move(arrow));
      // Keeps starts_ as long as arrows_, so that Step can write by index; the value itself is
      // replaced there before it is read.
      starts_.push_back(btTransform::getIdentity());
    }
  }

  void Step() {
    for (std::size_t i = 0; i < arrows_.size(); ++i) {
      btRigidBody& arrow = *arrows_[i];
      btTransform pose = arrow.getWorldTransform();
      if (pose.getOrigin().z() > 150) {
        pose.getOrigin().setZ(pose.getOrigin().z() - 300);
        arrow.setWorldTransform(pose);
        arrow.setInterpolationWorldTransform(pose);
      }
      // Taken after the wrap. With the pose from before it, the sweep below would run back across
      // the whole 300 units.
      starts_[i] = pose;
    }
    // Zero substeps makes Bullet advance exactly once by the time given, with no accumulator and
    // no interpolation.
    world_.stepSimulation(kStep, 0, kStep);
    // The sweep of each arrow, collecting everything along its path.
    struct AllHits : btCollisionWorld::ConvexResultCallback {
      const btCollisionObject* self = nullptr;
      int count = 0;
      bool needsCollision(btBroadphaseProxy* proxy) const override {
        // The sweep begins where the arrow was, so without this test it could count the arrow
        // itself.
        return proxy->m_clientObject != self && ConvexResultCallback::needsCollision(proxy);
      }
      btScalar addSingleResult(btCollisionWorld::LocalConvexResult&, bool) override {
        ++count;
        // Returning the unchanged fraction, which stays at 1, keeps Bullet from dropping objects
        // farther along the path. Returning the hit's own fraction would narrow the search to the
        // nearest one.
        return m_closestHitFraction;
      }
    };
    for (std::size_t i = 0; i < arrows_.size(); ++i) {
      AllHits hits;
      hits.self = arrows_[i].get();
      // The step tests contacts only at discrete poses, and an arrow jumps 9 units between them;
      // the sweep finds what lies in the gap.
      world_.convexSweepTest(arrowShape_.get(), starts_[i], arrows_[i]->getWorldTransform(), hits);
      contacts_ += static_cast<std::size_t>(hits.count);
    }
    // Reading the contacts.
    btDispatcher* dispatcher = world_.getDispatcher();
    for (int i = 0; i < dispatcher->getNumManifolds(); ++i) {
      contacts_ += static_cast<std::size_t>(dispatcher->getManifoldByIndexInternal(i)->getNumContacts());
    }
    for (int i = 0; i < kRays; ++i) {
      const btVector3 from = Bt(RayOrigin(i));
      // Runs from y = 50 to y = -50, so a ray that misses the ragdolls still meets the platform.
      const btVector3 to = from + btVector3(0, -100, 0);
      btCollisionWorld::ClosestRayResultCallback ray(from, to);
      world_.rayTest(from, to, ray);
      hits_ += ray.hasHit() ? 1 : 0;
    }
  }
  std::size_t Hits() const { return hits_; }

 private:
  // Takes ownership and returns a plain pointer for the body. The pointer survives growth of the
  // vector, which moves the unique_ptrs and not the shapes.
  btCollisionShape* Keep(std::unique_ptr<btCollisionShape> shape) {
    shapes_.push_back(std::move(shape));
    return shapes_.back().get();
  }

  btDefaultCollisionConfiguration configuration_;
  btCollisionDispatcher dispatcher_{&configuration_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &configuration_};
  std::unique_ptr<btBoxShape> platformShape_;
  std::unique_ptr<btCollisionObject> platform_;
  std::vector<std::unique_ptr<btCollisionShape>> shapes_;
  std::vector<std::unique_ptr<btRigidBody>> bodies_;
  std::vector<std::unique_ptr<btHingeConstraint>> hinges_;
  std::unique_ptr<btBoxShape> arrowShape_;
  std::vector<std::unique_ptr<btRigidBody>> arrows_;
  std::vector<btTransform> starts_;
  std::size_t hits_ = 0;
  std::size_t contacts_ = 0;

 public:
  // Members declared after world_ are destroyed before it, so the world would be left with
  // pointers to freed bodies. Detaching here, hinges before the bodies they join, prevents that.
  ~BulletScene() {
    for (auto& hinge : hinges_) world_.removeConstraint(hinge.get());
    for (auto& body : bodies_) world_.removeRigidBody(body.get());
    for (auto& arrow : arrows_) world_.removeRigidBody(arrow.get());
    world_.removeCollisionObject(platform_.get());
  }
};

// Let the ragdolls come to rest before measuring.
template <class Scene>
void Settle(Scene& scene) {
  // 3 / 0.015 gives 200 steps, run before the timed loop by each benchmark.
  for (int i = 0; i < static_cast<int>(3.0f / kStep); ++i) scene.Step();
}

void BM_PhysicsStepOurLayer(benchmark::State& state) {
  OurScene scene;
  Settle(scene);
  for (auto _ : state) scene.Step();
  benchmark::DoNotOptimize(scene.Hits());
}
BENCHMARK(BM_PhysicsStepOurLayer)->Unit(benchmark::kMicrosecond);

void BM_PhysicsStepBulletOnly(benchmark::State& state) {
  BulletScene scene;
  Settle(scene);
  for (auto _ : state) scene.Step();
  benchmark::DoNotOptimize(scene.Hits());
}
BENCHMARK(BM_PhysicsStepBulletOnly)->Unit(benchmark::kMicrosecond);

// Only differences between two readings on the same thread mean anything; time spent waiting for a
// core is not counted.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Both worlds stepped in turn, timed in this thread's CPU time so that a busy machine hits
// both alike. Target: overhead_pct <= 15.
void BM_PhysicsStepOverhead(benchmark::State& state) {
  OurScene ours;
  BulletScene bullet;
  Settle(ours);
  Settle(bullet);
  double oursSeconds = 0, bulletSeconds = 0;
  std::int64_t steps = 0;
  for (auto _ : state) {
    const double t0 = ThreadSeconds();
    ours.Step();
    // Serves as the end of one measurement and the start of the next, so each iteration needs
    // three clock readings.
    const double t1 = ThreadSeconds();
    bullet.Step();
    const double t2 = ThreadSeconds();
    oursSeconds += t1 - t0;
    bulletSeconds += t2 - t1;
    ++steps;
  }
  benchmark::DoNotOptimize(ours.Hits() + bullet.Hits());
  const double n = static_cast<double>(steps > 0 ? steps : 1);
  state.counters["ours_us"] = oursSeconds / n * 1e6;
  state.counters["bullet_us"] = bulletSeconds / n * 1e6;
  // 115 us against 100 us gives 15. The check avoids dividing by zero when no Bullet time was
  // recorded.
  state.counters["overhead_pct"] = bulletSeconds > 0 ? (oursSeconds / bulletSeconds - 1) * 100 : 0;
}
BENCHMARK(BM_PhysicsStepOverhead)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ql
