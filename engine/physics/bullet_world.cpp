#include "engine/physics/bullet_world.h"

#include <algorithm>

namespace ql::bullet {

namespace {

// The island a joint is solved with: its first body's, or its second's when the first is
// static or kinematic (island -1). The same rule as Bullet's, so the sort below orders the
// joints exactly as Bullet's own solve does.
int IslandOf(const btTypedConstraint* joint) {
  const int a = joint->getRigidBodyA().getIslandTag();
  return a >= 0 ? a : joint->getRigidBodyB().getIslandTag();
}

struct ByIsland {
  bool operator()(const btTypedConstraint* a, const btTypedConstraint* b) const {
    return IslandOf(a) < IslandOf(b);
  }
};

}  // namespace

void DynamicsWorld::solveConstraints(btContactSolverInfo& info) {
  m_sortedConstraints.resize(m_constraints.size());
  for (int i = 0; i < m_constraints.size(); ++i) m_sortedConstraints[i] = m_constraints[i];
  // Bullet's own sort on the same list with the same order: the same result.
  m_sortedConstraints.quickSort(ByIsland());

  islands_.info = &info;
  islands_.solver = m_constraintSolver;
  islands_.dispatcher = getDispatcher();
  islands_.debugDraw = getDebugDrawer();
  islands_.joints = m_sortedConstraints.size() > 0 ? &m_sortedConstraints[0] : nullptr;
  islands_.jointCount = m_sortedConstraints.size();
  islands_.bodies.resize(0);
  islands_.manifolds.resize(0);
  islands_.batchJoints.resize(0);

  m_constraintSolver->prepareSolve(getNumCollisionObjects(), getDispatcher()->getNumManifolds());
  m_islandManager->buildAndProcessIslands(getDispatcher(), this, &islands_);
  islands_.SolveBatch();
  m_constraintSolver->allSolved(info, m_debugDrawer);
}

void DynamicsWorld::saveKinematicState(btScalar timeStep) {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody& body = *m_nonStaticRigidBodies[i];
    if (body.getActivationState() != ISLAND_SLEEPING && body.isKinematicObject())
      body.saveKinematicState(timeStep);
  }
}

void DynamicsWorld::IslandSolver::processIsland(btCollisionObject** islandBodies, int bodyCount,
                                                btPersistentManifold** islandManifolds,
                                                int manifoldCount, int islandId) {
  if (islandId < 0) {  // islands not split: everything at once
    solver->solveGroup(islandBodies, bodyCount, islandManifolds, manifoldCount, joints, jointCount,
                       *info, debugDraw, dispatcher);
    return;
  }
  btTypedConstraint** const end = joints + jointCount;
  btTypedConstraint** const first = std::lower_bound(
      joints, end, islandId, [](const btTypedConstraint* j, int id) { return IslandOf(j) < id; });
  btTypedConstraint** const last = std::upper_bound(
      first, end, islandId, [](int id, const btTypedConstraint* j) { return id < IslandOf(j); });
  const int count = static_cast<int>(last - first);
  btTypedConstraint** const own = count > 0 ? first : nullptr;
  if (info->m_minimumSolverBatchSize <= 1) {
    solver->solveGroup(islandBodies, bodyCount, islandManifolds, manifoldCount, own, count, *info,
                       debugDraw, dispatcher);
    return;
  }
  for (int i = 0; i < bodyCount; ++i) bodies.push_back(islandBodies[i]);
  for (int i = 0; i < manifoldCount; ++i) manifolds.push_back(islandManifolds[i]);
  for (int i = 0; i < count; ++i) batchJoints.push_back(own[i]);
  if (batchJoints.size() + manifolds.size() > info->m_minimumSolverBatchSize) SolveBatch();
}

void DynamicsWorld::IslandSolver::SolveBatch() {
  solver->solveGroup(bodies.size() > 0 ? &bodies[0] : nullptr, bodies.size(),
                     manifolds.size() > 0 ? &manifolds[0] : nullptr, manifolds.size(),
                     batchJoints.size() > 0 ? &batchJoints[0] : nullptr, batchJoints.size(), *info,
                     debugDraw, dispatcher);
  bodies.resize(0);
  manifolds.resize(0);
  batchJoints.resize(0);
}

void BroadphaseUpkeep::Tend(btDbvtBroadphase& broadphase) {
  for (std::size_t i = 0; i < fewestSinceRebuild_.size(); ++i) {
    btDbvt& tree = broadphase.m_sets[i];
    int& fewest = fewestSinceRebuild_[i];
    fewest = std::min(fewest, tree.m_leaves);
    const int arrived = tree.m_leaves - fewest;
    if (arrived < kSmallTree || 2 * arrived < tree.m_leaves) continue;
    // Split down to a few leaves: Bullet's default hands groups of 128 to a bottom-up pass
    // that is cubic in the group, a tenth of a second for a few thousand leaves.
    tree.optimizeTopDown(kBottomUpLeaves);
    fewest = tree.m_leaves;
    ++rebuilds_;
  }
}

}  // namespace ql::bullet
