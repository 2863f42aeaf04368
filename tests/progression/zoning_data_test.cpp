// The shipped worlds and palettes: enough of them, each complete, so that levels 1 to 40
// change their look every five levels.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/physics/box_collider.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/rich_text_label.h"
#include "game/hero/kill_text.h"
#include "game/progression/nine_slice_bone_holder.h"
#include "game/progression/palette_editor.h"
#include "game/progression/zr_ground.h"
#include "game/runtime/event_manager.h"
#include "game/runtime/events.h"
#include "tests/progression/presentation_world.h"

namespace ql::test {
namespace {

TEST_F(PresentationWorld, TheShippedWorldsAreCompleteAndChangeEveryFiveLevels) {
  ASSERT_TRUE(library->BuildScene("scenes/startup.json"));
  // Each problem the loader noted becomes a failure of its own and the test goes on, so one run
  // lists them all.
  for (const DataProblem& p : library->Problems()) ADD_FAILURE() << p.ToString();
  const PaletteEditor* editor = world->FindFirst<PaletteEditor>();
  ASSERT_NE(editor, nullptr);
  EXPECT_GE(editor->paletteObjects.size(), 8u);
  ASSERT_GE(editor->m_ZoningDatas.size(), 5u);
  // A negative index leaves the choice to the level number. An index of 0 or more would pin one
  // world, and the loop over the levels below would see no change.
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
  // The level loop asks the singleton while the expected count comes from `editor`, so both must
  // be the same object.
  ASSERT_EQ(live, editor);
  // Takes the first level of each block of five: 1, 6, 11 and so on to 36. The inner loop checks
  // the other four, for 36 those from 37 to 40, and must get the very same zoning object.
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
  // The loop tries eight blocks, so at most eight worlds can turn up and a ninth would fail here.
  // The set holds names, so two worlds sharing a name would fail too.
  EXPECT_EQ(seen.size(), editor->m_ZoningDatas.size()) << "every world is visited by level 40";
}

TEST_F(PresentationWorld, EveryWorldsDeckStretchesWithoutDistortingItsCornerPosts) {
  ASSERT_TRUE(library->BuildScene("scenes/startup.json"));
  const PaletteEditor* editor = world->FindFirst<PaletteEditor>();
  ASSERT_NE(editor, nullptr);
  // The sections' decks are placeholders for the world's deck.
  EXPECT_NE(FromData("templates/scenery/deck.json").Get<ZR_Ground>(), nullptr);
  for (const auto& zoning : editor->m_ZoningDatas) {
    SCOPED_TRACE(zoning->name);
    ASSERT_FALSE(zoning->m_GroundProps.empty());
    const SceneObject* prop = zoning->m_GroundProps[0].Get();
    ASSERT_NE(prop, nullptr);
    // The deck is turned by 30 degrees about y, so that corners placed along the world's axes
    // instead of the deck's own would be noticed.
    SceneObject& deck = world->Instantiate(*prop, Vec3(0), EulerToQuat({0, 30, 0}));
    EXPECT_EQ(deck.Tag(), "Surface");
    EXPECT_NE(deck.Get<BoxCollider>(), nullptr) << "the path runs on it";
    NineSliceBoneHolder* holder = deck.Get<NineSliceBoneHolder>();
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(holder->m_Scalers.size(), 2u) << "one bone per front corner";
    // Has to be filled before the first SetScale, because the sizes measured after each stretch
    // are compared with these.
    std::vector<Vec3> posts;  // the posts' sizes as authored
    for (const auto& scaler : holder->m_Scalers) {
      const Transform* post = scaler->GetTransform().Find("Post");
      ASSERT_NE(post, nullptr);
      posts.push_back(post->LocalScale());
    }
    // A wide landing deck and a long narrow one: the same posts, at the corners of the top.
    for (const Vec3 size : {Vec3(100, 10, 20), Vec3(40, 10, 250)}) {
      // Both sizes are set on the same deck, one after the other, so the result must depend on the
      // latest size alone and not build up from call to call.
      holder->SetScale(size);
      for (std::size_t i = 0; i < posts.size(); ++i) {
        const Transform& bone = holder->m_Scalers[i]->GetTransform();
        // The lossy scale includes that of every parent, so it matches the authored size only if
        // the stretch of the deck is cancelled above the post.
        const Vec3 got = bone.Find("Post")->LossyScale();
        EXPECT_NEAR(got.x, posts[i].x, 1e-3f) << size.x << "x" << size.z;
        EXPECT_NEAR(got.y, posts[i].y, 1e-3f);
        EXPECT_NEAR(got.z, posts[i].z, 1e-3f);
        // Turns the position back into the deck's axes; the deck stands at the origin, so nothing
        // is subtracted. For the size 100 x 10 x 20 the bones belong at x = 50 or -50, y = 5 and z
        // = 10.
        const Vec3 local = glm::inverse(EulerToQuat({0, 30, 0})) * bone.Position();
        EXPECT_NEAR(std::abs(local.x), size.x / 2, 1e-3f);
        EXPECT_NEAR(local.y, size.y / 2, 1e-3f);
        EXPECT_NEAR(local.z, size.z / 2, 1e-3f);
      }
    }
  }
}

TEST_F(PresentationWorld, AKillInTheGameSceneFliesACheerUpThatFadesAndAQuickSecondStartsItOver) {
  world->AddService(std::make_unique<TweenSystem>(*world));
  ASSERT_TRUE(library->BuildScene("scenes/game.json"));
  for (const DataProblem& p : library->Problems()) ADD_FAILURE() << p.ToString();
  KillText* kill = nullptr;
  // The cheer is still inactive here, and passing true makes the search include inactive objects.
  // If there were several, the last one found would be kept.
  for (KillText* k : world->FindAll<KillText>(true)) kill = k;
  ASSERT_NE(kill, nullptr);
  SceneObject& cheer = kill->Object();
  EXPECT_FALSE(cheer.ActiveInHierarchy()) << "nothing shows before a kill";
  Run(0.5f);
  EventManager::TriggerEvent(Events::OnBotDead, {});
  ASSERT_TRUE(cheer.ActiveInHierarchy());
  const RichTextLabel* label = cheer.Get<RichTextLabel>();
  EXPECT_FALSE(label->text.empty());
  Run(0.6f);
  EXPECT_GT(cheer.GetTransform().LocalPosition().y, 30) << "it flies up";
  EXPECT_LT(label->Alpha(), 1.0f) << "and fades";
  EventManager::TriggerEvent(Events::OnBotDead, {});  // a second kill 0.6 s later
  EXPECT_FLOAT_EQ(label->Alpha(), 1);
  // This ends 1.3 s after the first kill and 0.7 s after the second. The cheer is gone 1.3 s after
  // the kill that started it, as the last check shows, so an ending left over from the first kill
  // would already have hidden it here.
  Run(0.7f);
  EXPECT_TRUE(cheer.ActiveInHierarchy()) << "the second cheer runs its full time";
  Run(0.6f);
  EXPECT_FALSE(cheer.ActiveInHierarchy()) << "gone once faded";
}

}  // namespace
}  // namespace ql::test
