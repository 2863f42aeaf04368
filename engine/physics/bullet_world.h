// Inside the physics module only: the two places where Bullet's own bookkeeping grows faster
// than the world it holds, and what we put in their stead.
//
// DynamicsWorld solves exactly what btDiscreteDynamicsWorld solves, in the same order, but
// finds each island's joints by a binary search of the island-sorted joint list. Bullet scans
// the whole list for every awake island, so a level with a thousand ragdolls, a few of them
// awake, paid for every joint of the level once per awake island and step.
//
// It also saves kinematic bodies' motion from its list of moving bodies, where Bullet walks
// every collision object (all the scenery too) to find them. That needs every rigid body to
// be added as moving (kinematic, or with mass), never turned kinematic after being added as
// static: PhysicsWorld's bodies always are.
//
// BroadphaseUpkeep rebuilds a broadphase tree after a burst of inserts. Bullet inserts proxies
// one at a time, and a burst laid out along a path (a level's scenery: first into the moving
// set, then moved to the fixed set a couple of steps later) makes a near-chain that every ray
// and every moving proxy then walks from end to end.
#pragma once

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <btBulletDynamicsCommon.h>

#include <array>

namespace ql::bullet {

class DynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

 protected:
  void solveConstraints(btContactSolverInfo& info) override;
  void saveKinematicState(btScalar timeStep) override;

 private:
  // Hands each island to the solver with its own run of joints, batching small islands
  // together as Bullet's own island callback does.
  struct IslandSolver : btSimulationIslandManager::IslandCallback {
    const btContactSolverInfo* info = nullptr;
    btConstraintSolver* solver = nullptr;
    btDispatcher* dispatcher = nullptr;
    btIDebugDraw* debugDraw = nullptr;
    btTypedConstraint** joints = nullptr;  // sorted by island
    int jointCount = 0;
    btAlignedObjectArray<btCollisionObject*> bodies;
    btAlignedObjectArray<btPersistentManifold*> manifolds;
    btAlignedObjectArray<btTypedConstraint*> batchJoints;

    void processIsland(btCollisionObject** islandBodies, int bodyCount,
                       btPersistentManifold** islandManifolds, int manifoldCount,
                       int islandId) override;
    void SolveBatch();
  };
  IslandSolver islands_;
};

class BroadphaseUpkeep {
 public:
  // Trees smaller than this are cheap to walk whatever their shape.
  static constexpr int kSmallTree = 64;
  // Groups of leaves the top-down rebuild leaves to Bullet's bottom-up pass. About 1.3 ms for
  // 8,000 leaves, against 120 ms with Bullet's default of 128.
  static constexpr int kBottomUpLeaves = 4;

  // Rebuilds, top down, each tree of which at least half the proxies came in since its last
  // rebuild (or since it was smallest after that). The rebuild costs about what those inserts
  // cost, so it falls on the step that took the burst and on no other. Call it after anything
  // that may add proxies: each call costs two compares when nothing grew.
  void Tend(btDbvtBroadphase& broadphase);
  int Rebuilds() const { return rebuilds_; }

 private:
  std::array<int, 2> fewestSinceRebuild_{};
  int rebuilds_ = 0;
};

}  // namespace ql::bullet
