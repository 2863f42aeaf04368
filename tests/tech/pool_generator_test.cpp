#include "game/tech/pool_generator.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"

namespace ql::KestrelPackages::Tech {
namespace {

struct GeneratorScene : ::testing::TestWithParam<bool> {
  World world;
  PoolManager& pools = world.CreateObject("PoolManager").AddComponent<PoolManager>();

  PoolGenerator& Generator(bool limited) {
    SceneObject& bubble = world.CreateTemplateObject("Bubble");
    bubble.AddComponent<PoolObject>();
    SceneObject& object = world.CreateObject("Generator");
    object.SetActive(false);
    object.GetTransform().SetPosition({3, 0, 0});
    PoolGenerator& generator = object.AddComponent<PoolGenerator>();
    generator.m_PoolObject = &bubble;
    generator.m_isLimited = limited;
    object.SetActive(true);
    return generator;
  }
};

TEST_P(GeneratorScene, TakesFromTestPoolAtItsPlaceAndTheObjectsRiseAndGiveThemselvesBack) {
  const bool limited = GetParam();
  Generator(limited);
  const PoolManager::Pool* pool = pools.FindPool("TestPool");
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->m_FreeInstances.size(), 4u);
  EXPECT_EQ(pool->m_LimitedPool, limited);

  for (int i = 0; i < 20; ++i) world.Step(0.02f);  // 0.4 s: about two taken
  ASSERT_FALSE(pool->m_BusyInstances.empty());
  const SceneObject* first = pool->m_BusyInstances.front().Get();
  EXPECT_EQ(first->GetTransform().Position().x, 3);
  EXPECT_GT(first->GetTransform().Position().y, 0) << "it rises";

  for (int i = 0; i < 150; ++i) world.Step(0.02f);  // 3 s: a steady state
  // One is taken every ~0.2 s and each lives ~1 s: about five busy at once, more than four.
  // A limited pool recycles its four; an unlimited one has grown.
  const std::size_t total = pool->m_BusyInstances.size() + pool->m_FreeInstances.size();
  EXPECT_GE(total, 4u);
  EXPECT_EQ(total == 4u, limited) << total << " instances";
}

INSTANTIATE_TEST_SUITE_P(Tech, GeneratorScene, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("Limited") : std::string("Unlimited");
                         });

}  // namespace
}  // namespace ql::KestrelPackages::Tech
