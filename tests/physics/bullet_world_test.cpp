// Our Bullet world: islands solved with their own joints found by a search, and kinematic
// motion saved from the list of moving bodies, give exactly the steps Bullet's own world gives;
// broadphase trees are rebuilt after a burst of inserts and only then.
#include "engine/physics/bullet_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace ql::test {
namespace {

// A scene built twice, once in Bullet's own world and once in ours, from the same recipe.
class TwinScene {
 public:
  TwinScene(bool ours, int minimumBatch, bool splitIslands) {
    world_ = ours ? std::make_unique<bullet::DynamicsWorld>(&dispatcher_, &broadphase_, &solver_,
                                                            &configuration_)
                  : std::make_unique<btDiscreteDynamicsWorld>(&dispatcher_, &broadphase_, &solver_,
                                                              &configuration_);
    world_->setGravity(btVector3(0, -98.1f, 0));
    world_->getSolverInfo().m_minimumSolverBatchSize = minimumBatch;
    world_->getSimulationIslandManager()->setSplitIslands(splitIslands);
    Build();
  }
  ~TwinScene() {
    for (auto& joint : joints_) world_->removeConstraint(joint.get());
    for (auto& body : bodies_) world_->removeRigidBody(body.get());
  }
  TwinScene(const TwinScene&) = delete;
  TwinScene& operator=(const TwinScene&) = delete;

  // Each step swings the kinematic posts, so the chains under them feel the posts' motion.
  void Step(int steps) {
    for (int i = 0; i < steps; ++i) {
      ++steps_;
      for (btRigidBody* post : posts_) {
        btTransform pose = post->getWorldTransform();
        pose.getOrigin().setZ(post->getWorldTransform().getOrigin().z() +
                              0.4f * std::sin(0.05f * static_cast<float>(steps_)));
        post->setWorldTransform(pose);
      }
      world_->stepSimulation(1.0f / 60, 0, 1.0f / 60);
    }
  }
  const std::vector<std::unique_ptr<btRigidBody>>& Bodies() const { return bodies_; }

 private:
  btRigidBody& Body(btCollisionShape& shape, float mass, const btVector3& at,
                    bool kinematic = false) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape.calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &shape, inertia);
    info.m_startWorldTransform.setOrigin(at);
    bodies_.push_back(std::make_unique<btRigidBody>(info));
    btRigidBody& body = *bodies_.back();
    if (kinematic) {  // added as a moving body, as PhysicsWorld adds its kinematic bodies
      body.setCollisionFlags((body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                             btCollisionObject::CF_KINEMATIC_OBJECT);
      body.setActivationState(DISABLE_DEACTIVATION);
      posts_.push_back(&body);
    }
    world_->addRigidBody(&body);
    return body;
  }
  // Hangs b by its top end from a, about x.
  void Hinge(btRigidBody& a, btRigidBody& b) {
    const btVector3 top(0, 2, 0);
    const btVector3 inA = a.getWorldTransform().inverse() * (b.getWorldTransform() * top);
    joints_.push_back(std::make_unique<btHingeConstraint>(a, b, inA, top, btVector3(1, 0, 0),
                                                          btVector3(1, 0, 0)));
    world_->addConstraint(joints_.back().get(), true);
  }

  // Chains of four links, each its own island unless it falls onto another: hung from the
  // ground (static), from a kinematic post, or loose; some asleep from the start, so their
  // joints stay in the sorted list while their islands are skipped. 160 joints in all: more
  // than one batch of Bullet's default size.
  void Build() {
    Body(ground_, 0, btVector3(0, -1, 0));
    for (int chain = 0; chain < 40; ++chain) {
      const float x = -200.0f + 10.0f * static_cast<float>(chain);
      const float z = static_cast<float>(chain % 3) * 3.0f;
      btRigidBody* above = nullptr;
      if (chain % 4 == 0) {
        above = bodies_.front().get();
      } else if (chain % 4 == 1) {
        above = &Body(post_, 0, btVector3(x, 60, z), true);
      }
      for (int link = 0; link < 4; ++link) {
        btRigidBody& body = Body(link_, 1, btVector3(x, 56.0f - 4.0f * link, z));
        body.setLinearVelocity(btVector3(0, 0, 3.0f + static_cast<float>(chain % 5)));
        if (chain % 7 == 3) body.forceActivationState(ISLAND_SLEEPING);
        if (above) Hinge(*above, body);
        above = &body;
      }
    }
    // Chains ten units apart along x with a shove in z: the loose ones pile onto the ground
    // and some into their neighbours, merging islands that hold joints and contacts.
  }

  btDefaultCollisionConfiguration configuration_;
  btCollisionDispatcher dispatcher_{&configuration_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  btBoxShape ground_{btVector3(400, 1, 400)};
  btBoxShape post_{btVector3(0.5f, 2, 0.5f)};
  btCapsuleShape link_{0.6f, 2.8f};
  std::vector<std::unique_ptr<btRigidBody>> bodies_;
  std::vector<btRigidBody*> posts_;
  std::vector<std::unique_ptr<btTypedConstraint>> joints_;
  int steps_ = 0;
};

struct SolveCase {
  std::string name;
  int minimumBatch;
  bool splitIslands;
};

class IslandSolve : public ::testing::TestWithParam<SolveCase> {};

TEST_P(IslandSolve, StepsExactlyAsBulletsOwnWorld) {
  const SolveCase& c = GetParam();
  TwinScene theirs(false, c.minimumBatch, c.splitIslands);
  TwinScene ours(true, c.minimumBatch, c.splitIslands);
  for (int round = 0; round < 6; ++round) {
    theirs.Step(50);
    ours.Step(50);
    ASSERT_EQ(theirs.Bodies().size(), ours.Bodies().size());
    for (std::size_t i = 0; i < ours.Bodies().size(); ++i) {
      SCOPED_TRACE("round " + std::to_string(round) + ", body " + std::to_string(i));
      const btTransform& a = theirs.Bodies()[i]->getWorldTransform();
      const btTransform& b = ours.Bodies()[i]->getWorldTransform();
      // Bit for bit: the same constraints reach the solver in the same order.
      ASSERT_EQ(a.getOrigin().x(), b.getOrigin().x());
      ASSERT_EQ(a.getOrigin().y(), b.getOrigin().y());
      ASSERT_EQ(a.getOrigin().z(), b.getOrigin().z());
      ASSERT_EQ(a.getRotation().w(), b.getRotation().w());
      ASSERT_EQ(a.getRotation().x(), b.getRotation().x());
      ASSERT_EQ(theirs.Bodies()[i]->getActivationState(), ours.Bodies()[i]->getActivationState());
    }
  }
  // The scene did something worth comparing: a loose chain fell, a hung one still hangs.
  const auto& bodies = ours.Bodies();
  EXPECT_LT(bodies[bodies.size() - 1]->getWorldTransform().getOrigin().y(), 20);
  EXPECT_GT(bodies[1]->getWorldTransform().getOrigin().y(), 40);
}

INSTANTIATE_TEST_SUITE_P(Batches, IslandSolve,
                         ::testing::Values(SolveCase{"BatchedAsBulletDefault", 128, true},
                                           SolveCase{"EachIslandAlone", 1, true},
                                           SolveCase{"EveryIslandInOneBatch", 100000, true},
                                           SolveCase{"IslandsNotSplit", 128, false}),
                         [](const ::testing::TestParamInfo<SolveCase>& info) {
                           return info.param.name;
                         });

// Proxies created one at a time in order along a line, as a level's scenery is.
class TreeBurst : public ::testing::Test {
 protected:
  ~TreeBurst() override {
    for (btBroadphaseProxy* p : proxies) broadphase.destroyProxy(p, &dispatcher);
  }
  void Add(int count) {
    for (int i = 0; i < count; ++i) {
      const float x = 10.0f * static_cast<float>(next++);
      proxies.push_back(broadphase.createProxy(btVector3(x, 0, 0), btVector3(x + 1, 1, 1),
                                               BOX_SHAPE_PROXYTYPE, nullptr, 1, -1, &dispatcher));
    }
  }
  void RemoveFirst(int count) {
    for (int i = 0; i < count; ++i)
      broadphase.destroyProxy(proxies[static_cast<std::size_t>(i)], &dispatcher);
    proxies.erase(proxies.begin(), proxies.begin() + count);
  }
  int Depth() const {
    const btDbvt& tree = broadphase.m_sets[0];
    return tree.m_root ? tree.maxdepth(tree.m_root) : 0;
  }

  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  bullet::BroadphaseUpkeep upkeep;
  std::vector<btBroadphaseProxy*> proxies;
  int next = 0;
};

TEST_F(TreeBurst, ABurstIsRebuiltOnceAndSmallArrivalsAreLeftAlone) {
  Add(2000);
  const int chained = Depth();
  upkeep.Tend(broadphase);
  EXPECT_EQ(upkeep.Rebuilds(), 1);
  EXPECT_LE(Depth(), 16);  // 2,000 leaves: 11 levels when perfectly balanced
  EXPECT_GT(chained, 4 * Depth()) << "the burst should have left a deep tree";

  upkeep.Tend(broadphase);  // nothing new
  Add(100);
  upkeep.Tend(broadphase);  // a few more: the tree holds
  EXPECT_EQ(upkeep.Rebuilds(), 1);

  // Emptied to a small tree, then refilled: what came in since it was smallest counts.
  RemoveFirst(1900);
  upkeep.Tend(broadphase);
  EXPECT_EQ(upkeep.Rebuilds(), 1);
  Add(300);
  upkeep.Tend(broadphase);
  EXPECT_EQ(upkeep.Rebuilds(), 2);
  EXPECT_EQ(broadphase.m_sets[0].m_leaves, static_cast<int>(proxies.size()));
}

TEST_F(TreeBurst, SmallTreesAreNeverRebuilt) {
  Add(bullet::BroadphaseUpkeep::kSmallTree - 1);
  upkeep.Tend(broadphase);
  EXPECT_EQ(upkeep.Rebuilds(), 0);
}

}  // namespace
}  // namespace ql::test
