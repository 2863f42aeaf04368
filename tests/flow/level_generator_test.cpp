/*
 * Runs the level generator on small pools and checks which sections it returns for a level number.
 * SetUp builds a pool, checkpoints and an authored level; Adapt combines them into the final
 * section list, which keeps the authored first and last sections while the middle is filled.
 * Variants are shared between pools and results, so the tests tell sections apart by pointer. A
 * test that needs other pools calls Build again, and later Adapt calls use the new generator.
 */
#include "game/flow/level_generator.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/flow/level_fixture.h"

namespace ql::test {
namespace {

struct Generator : ::testing::Test {
  World world;
  LevelGenerator* generator = nullptr;
  std::shared_ptr<LevelObjectV2> pool, checkpoints, authored;

  void Build(std::shared_ptr<LevelObjectV2> sectionPool,
             std::shared_ptr<LevelObjectV2> checkpointPool) {
    pool = std::move(sectionPool);
    checkpoints = std::move(checkpointPool);
    SceneObject& o = world.CreateObject("controller");
    // Inactive while the fields are filled, since Awake runs on activation and needs the pools in
    // place.
    o.SetActive(false);
    generator = &o.AddComponent<LevelGenerator>();
    generator->m_GenerableSections = pool;
    generator->m_GenerableCheckpoints = checkpoints;
    generator->m_RepeatGeneratedLevelAfter = 53;
    o.SetActive(true);  // Awake groups the pool
  }
  void SetUp() override {
    // Pool: difficulties 1..3 with access 0, 10, 40 and 100; checkpoints have no bots.
    Build(Level({Variant(100, 1, 0, {0, 0, 1}, 0), Variant(100, 2, 0, {0, 0, 1}, -5),
                 Variant(100, 1, 1, {0, 0, 1}, 10), Variant(100, 0, 2, {1, 0, 1}, 40),
                 Variant(100, 3, 0, {0, 0, 1}, 100)}),
          Level({Variant(60), Variant(70)}));
    authored = Level({Variant(80), Variant(100, 2), Variant(100, 1, 1), Variant(90)});
  }
  // Without an asset the authored level is used. The middle is filled towards a difficulty of 20,
  // with checkpoints spaced by a difficulty of 6. The lowest point and the offsets are results the
  // callers don't need, so they are dropped.
  std::vector<SectionConfigV2> Adapt(int level, std::shared_ptr<LevelObjectV2> asset = nullptr) {
    float lowest = 0;
    std::vector<Vec3> offsets;
    return generator->AdaptLevel(asset ? *asset : *authored, lowest, offsets, 20, 6, true, level);
  }
  bool IsCheckpoint(const SectionConfigV2& s) const {
    for (const auto& c : checkpoints->sections) {
      if (c.sectionVariant == s.sectionVariant) return true;
    }
    return false;
  }
};

TEST_F(Generator, LevelTwoIsNeitherFilledNorGivenCheckpoints) {
  const auto sections = Adapt(2);
  ASSERT_EQ(sections.size(), authored->sections.size());
  for (std::size_t i = 0; i < sections.size(); ++i)
    EXPECT_EQ(sections[i].sectionVariant, authored->sections[i].sectionVariant);
}

TEST_F(Generator, LevelSixtyIsMadeOfPoolSectionsWithinItsAccessUpToDifficultyTwenty) {
  const auto sections = Adapt(60);
  EXPECT_EQ(sections.front().sectionVariant, authored->sections.front().sectionVariant);
  EXPECT_EQ(sections.back().sectionVariant, authored->sections.back().sectionVariant);
  int difficulty = 0;
  for (std::size_t i = 1; i + 1 < sections.size(); ++i) {
    if (IsCheckpoint(sections[i])) continue;
    bool fromPool = false;
    for (const auto& p : pool->sections) fromPool |= p.sectionVariant == sections[i].sectionVariant;
    EXPECT_TRUE(fromPool) << "authored middle sections are dropped from level 54 on";
    EXPECT_LE(sections[i].sectionVariant->levelAccess, 60);
    difficulty += sections[i].BotDifficulty();
  }
  // A lower bound only, because whole sections are added: 18 plus a section of 3 ends at 21.
  EXPECT_GE(difficulty, 20);
}

TEST_F(Generator, TheSameLevelNumberGivesTheSameLevelAndLevelsTenAndSixtyThreeShareASeed) {
  auto ids = [](const std::vector<SectionConfigV2>& s) {
    std::vector<const SectionVariant*> out;
    for (const auto& c : s) out.push_back(c.sectionVariant.get());
    return out;
  };
  EXPECT_EQ(ids(Adapt(77)), ids(Adapt(77)));
  // With one pool open to both and nothing authored in the middle, only the seed differs
  // between two level numbers: 10 and 63 (63 mod 53) build alike, 11 does not.
  Build(Level({Variant(100, 1), Variant(100, 2), Variant(100, 1, 1), Variant(100, 3),
               Variant(100, 0, 2)}),
        Level({Variant(60)}));
  auto ends = Level({Variant(80), Variant(90)});
  EXPECT_EQ(ids(Adapt(10, ends)), ids(Adapt(63, ends)));
  EXPECT_NE(ids(Adapt(10, ends)), ids(Adapt(11, ends)));
}

// The level number, and with it the seed, is the same in both runs, so the same sections are drawn
// and only the shuffle can differ. The flag on the asset switches it off.
TEST_F(Generator, LevelTwoHundredIsShuffledUnlessItHoldsAChainedHostage) {
  auto longLevel = Level({Variant(80), Variant(100, 1), Variant(100, 2), Variant(100, 3),
                          Variant(100, 1, 1), Variant(100, 0, 2), Variant(90)});
  auto middleOrder = [&](const std::vector<SectionConfigV2>& s) {
    std::vector<const SectionVariant*> out;
    for (std::size_t i = 1; i + 1 < s.size(); ++i) {
      if (!IsCheckpoint(s[i])) out.push_back(s[i].sectionVariant.get());
    }
    return out;
  };
  // From level 54 on only pool sections fill the middle; shuffled vs drawn order tells them apart.
  longLevel->DoesContainHostageWithChain = true;
  const auto kept = middleOrder(Adapt(200, longLevel));
  longLevel->DoesContainHostageWithChain = false;
  const auto shuffled = middleOrder(Adapt(200, longLevel));
  ASSERT_EQ(kept.size(), shuffled.size());
  std::vector<const SectionVariant*> a = kept, b = shuffled;
  // Sorting by pointer removes the order, which leaves a comparison of the sections alone, repeats
  // included.
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  EXPECT_EQ(a, b) << "the same sections";
  EXPECT_NE(kept, shuffled) << "in another order";
}

// The variable done is the difficulty ahead of section i, so middle - done is what still follows.
// With a middle of 20 a checkpoint may stand after 14, leaving 6, but not after 15, leaving 5. Two
// checkpoints must not stand side by side.
TEST_F(Generator, NoCheckpointWhileLessThanTheFrequencyOfDifficultyRemains) {
  for (int level : {5, 12, 33, 47, 80, 120}) {
    const auto sections = Adapt(level);
    int total = 0;
    for (const auto& s : sections) total += s.BotDifficulty();
    // Difficulty of the middle (first and last were out when checkpoints went in).
    const int middle = total - sections.front().BotDifficulty() - sections.back().BotDifficulty();
    int done = 0;
    for (std::size_t i = 1; i + 1 < sections.size(); ++i) {
      if (IsCheckpoint(sections[i])) {
        EXPECT_GE(middle - done, 6) << "level " << level;
        EXPECT_FALSE(IsCheckpoint(sections[i - 1])) << "level " << level;
      }
      done += sections[i].BotDifficulty();
    }
  }
}

TEST_F(Generator, OnlyNearlyParallelSectionsAreShiftedSidewaysAndExactlyPointNineFiveIsNot) {
  const float cos95 = 0.95f;
  // A unit vector whose z is the cosine limit itself: x is sqrt(1 - 0.9025), about 0.312, so its
  // dot product with the z axis is 0.95.
  const Vec3 exactly{std::sqrt(1 - cos95 * cos95), 0, cos95};
  auto level = Level({Variant(80), Variant(100), Variant(100, 0, 0, {0, 0, 1}),
                      Variant(100, 0, 0, exactly), Variant(100, 0, 0, {1, 0, 0}), Variant(90)});
  float lowest = 1;
  const auto offsets = generator->DefineOffsetSections(level->sections, lowest);
  ASSERT_EQ(offsets.size(), 6u);
  EXPECT_EQ(offsets[0], Vec3(0));
  EXPECT_EQ(offsets[1], Vec3(0));
  EXPECT_GE(std::abs(offsets[2].x), 50);
  EXPECT_LE(std::abs(offsets[2].x), 70);
  EXPECT_EQ(offsets[2].y, 0);
  // Confirms that the direction survived the trip through the path points, so the zero offset
  // below comes from the limit and not from a wider angle.
  EXPECT_GE(glm::dot(level->sections[1].PathOverallDirection(),
                     level->sections[3].PathOverallDirection()),
            0.9499f);
  EXPECT_EQ(offsets[3], Vec3(0)) << "a dot product of exactly 0.95 is not greater than 0.95";
  EXPECT_EQ(offsets[4], Vec3(0));
  EXPECT_EQ(offsets[5], Vec3(0)) << "the last section keeps a zero offset";
}

// The filling can't reach a difficulty of 20, because the only section may not follow itself.
// After one use nothing is left to draw, and the loop gives up with an error instead of running
// forever.
TEST_F(Generator, AOneSectionPoolEndsInTheEmergencyBreak) {
  Build(Level({Variant(100, 1)}), Level({Variant(60)}));
  LogCapture log;
  const auto sections = Adapt(20);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "loop emergency break"));
  int fromPool = 0;
  for (std::size_t i = 1; i + 1 < sections.size(); ++i)
    fromPool += sections[i].sectionVariant == pool->sections[0].sectionVariant;
  EXPECT_EQ(fromPool, 1) << "the same section never comes twice in a row, and it is the only one";
}

TEST_F(Generator, ShuffleIsSeededAndKeepsEveryEntry) {
  std::vector<int> a{1, 2, 3, 4, 5, 6, 7, 8}, b = a;
  ExtendedList::Shuffle(a, 42);
  ExtendedList::Shuffle(b, 42);
  EXPECT_EQ(a, b);
  // Sorting a copy shows that nothing was lost or doubled.
  std::vector<int> sorted = a;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

}  // namespace
}  // namespace ql::test
