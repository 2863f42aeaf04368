// The shipped worlds and palettes: enough of them, each complete, so that levels 1 to 40
// change their look every five levels.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/progression/palette_editor.h"
#include "tests/progression/presentation_world.h"

namespace ql::test {
namespace {

TEST_F(PresentationWorld, TheShippedWorldsAreCompleteAndChangeEveryFiveLevels) {
  ASSERT_TRUE(library->BuildScene("scenes/startup.json"));
  for (const DataProblem& p : library->Problems()) ADD_FAILURE() << p.ToString();
  const PaletteEditor* editor = world->FindFirst<PaletteEditor>();
  ASSERT_NE(editor, nullptr);
  EXPECT_GE(editor->paletteObjects.size(), 8u);
  ASSERT_GE(editor->m_ZoningDatas.size(), 5u);
  EXPECT_LT(editor->m_ZoningIndex, 0) << "the world follows the level number";
  for (const auto& zoning : editor->m_ZoningDatas) {
    ASSERT_NE(zoning, nullptr);
    SCOPED_TRACE(zoning->name);
    EXPECT_NE(zoning->m_Skybox, nullptr);
    EXPECT_NE(zoning->m_ZoningIcon, nullptr);
    // The kinds the sections place: landmarks and obstacles in the sea.
    EXPECT_FALSE(zoning->m_GiantProps.empty());
    EXPECT_FALSE(zoning->m_ObstacleProps.empty());
    for (const auto& prop : zoning->m_GiantProps) EXPECT_TRUE(prop);
    for (const auto& prop : zoning->m_ObstacleProps) EXPECT_TRUE(prop);
  }
  EXPECT_NE(editor->cowboy1, nullptr);
  EXPECT_NE(editor->cowboy2, nullptr);
  std::set<std::string> seen;
  PaletteEditor* live = PaletteEditor::Instance();
  ASSERT_EQ(live, editor);
  for (int level = 1; level <= 40; level += 5) {
    controller->SetCurrentLevelNumber(level);
    const ZoningData* zoning = live->CurrentZoningData();
    ASSERT_NE(zoning, nullptr);
    for (int same = level + 1; same < level + 5; ++same) {
      controller->SetCurrentLevelNumber(same);
      EXPECT_EQ(live->CurrentZoningData(), zoning) << "level " << same;
    }
    seen.insert(zoning->name);
  }
  EXPECT_EQ(seen.size(), editor->m_ZoningDatas.size()) << "every world is visited by level 40";
}

}  // namespace
}  // namespace ql::test
