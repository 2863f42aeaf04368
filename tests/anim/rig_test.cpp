/*
 * Checks the humanoid skeleton built under a character: its proportions and naming, the single
 * renderer that draws its body parts, and what happens when a character is copied. The first two
 * tests call BuildHumanoidRig directly, while the last sets a HumanoidBody on a template and
 * expects the bones to be there after Instantiate. HumanoidRig::Find recovers the bones from the
 * object tree, so it must agree with what the builder returned.
 */
#include <gtest/gtest.h>

#include "engine/anim/anim_types.h"
#include "engine/anim/animation_state_machine.h"
#include "engine/anim/humanoid_rig.h"
#include "engine/render/segmented_renderer.h"

namespace ql {
namespace {

using B = HumanoidBone;

TEST(HumanoidRig, BonesScaleWithHeightAndStandOnTheRoot) {
  for (float height : {18.0f, 36.0f}) {
    SCOPED_TRACE(height);
    World world;
    SceneObject& root = world.CreateObject("CharacterAnim");
    // The root is moved off the origin so that bones placed in world space instead of relative to
    // it would be noticed.
    root.GetTransform().SetPosition({10, 5, 0});
    HumanoidRig rig = BuildHumanoidRig(root, {.height = height});
    HumanoidRig found;
    ASSERT_TRUE(HumanoidRig::Find(root, found));
    for (int i = 0; i < kHumanoidBoneCount; ++i) {
      EXPECT_EQ(found.bones[static_cast<std::size_t>(i)], rig.bones[static_cast<std::size_t>(i)]);
      // rfind with position 0 can match only at the start, so this tests the prefix.
      EXPECT_EQ(rig.bones[static_cast<std::size_t>(i)]->Name().rfind("mixamorig:", 0), 0u);
      EXPECT_EQ(rig.bones[static_cast<std::size_t>(i)]->GetTransform().LocalRotation(),
                Quat(1, 0, 0, 0));
    }
    // The expected heights are for a body of 18 units; at 36 the factor is 2, so the head is
    // expected at 31.2 and the foot at 1.6.
    const float k = height / 18;
    auto at = [&](B b) { return rig.Bone(b)->GetTransform().Position() - Vec3(10, 5, 0); };
    EXPECT_NEAR(at(B::Head).y, 15.6f * k, 1e-3f);
    EXPECT_NEAR(at(B::LeftFoot).y, 0.8f * k, 1e-3f);
    EXPECT_LT(at(B::LeftHand).x, 0);  // left is -X seen from behind
    EXPECT_GT(at(B::RightUpLeg).x, 0);
    EXPECT_EQ(rig.Bone(B::LeftForeArm)->GetTransform().Parent(),
              &rig.Bone(B::LeftArm)->GetTransform());
  }
}

TEST(HumanoidRig, ShapesAreOneRendererWithSkinTopAndBottomSlots) {
  World world;
  SceneObject& root = world.CreateObject("CharacterAnim");
  HumanoidRig rig = BuildHumanoidRig(root);
  ASSERT_NE(rig.skin, nullptr);
  EXPECT_EQ(rig.skin->Name(), "man-swimsuit");
  auto* renderer = rig.skin->Get<SegmentedRenderer>();
  ASSERT_NE(renderer, nullptr);
  ASSERT_EQ(renderer->Bones().size(), static_cast<std::size_t>(kHumanoidBoneCount));
  bool slots[3] = {};
  for (const BodyPart& part : renderer->Parts()) {
    // These checks must stop the test, since the slot is used as an index into an array of three
    // below.
    ASSERT_GE(part.bone, 0);
    ASSERT_LT(part.bone, kHumanoidBoneCount);
    ASSERT_GE(part.slot, 0);
    ASSERT_LT(part.slot, 3);
    slots[part.slot] = true;
  }
  EXPECT_TRUE(slots[kSkinSlot] && slots[kTopSlot] && slots[kBottomSlot]);
  EXPECT_EQ(renderer->Bones()[static_cast<std::size_t>(B::Head)].Get(), rig.Bone(B::Head));
}

TEST(HumanoidRig, AuthoredBodyBuildsOncePerCopy) {
  RegisterAnimTypes();
  World world;
  SceneObject& original = world.CreateTemplateObject("CharacterAnim");
  original.AddComponent<AnimationStateMachine>();
  // Set on the template before it is copied: 27 / 18 gives the factor 1.5, so the head is expected
  // at 23.4, and the animation offsets must scale by the same 1.5.
  original.AddComponent<HumanoidBody>().height = 27;
  SceneObject& copy = world.Instantiate(original);
  HumanoidRig rig;
  ASSERT_TRUE(HumanoidRig::Find(copy, rig));
  EXPECT_NEAR(rig.Bone(B::Head)->GetTransform().Position().y, 15.6f * 1.5f, 1e-3f);
  EXPECT_FLOAT_EQ(copy.Get<AnimationStateMachine>()->offsetScale, 1.5f);
  // A copy of a built character keeps the copied bones rather than adding a second rig.
  SceneObject& second = world.Instantiate(copy);
  // Counts direct children by name, as a second rig would add another hips bone beside the copied
  // one.
  int hips = 0;
  for (Transform* child : second.GetTransform().Children())
    hips += child->Object().Name() == "mixamorig:Hips";
  EXPECT_EQ(hips, 1);
  auto* renderer = second.GetInChildren<SegmentedRenderer>();
  ASSERT_NE(renderer, nullptr);
  HumanoidRig secondRig;
  ASSERT_TRUE(HumanoidRig::Find(second, secondRig));
  EXPECT_EQ(renderer->Bones()[0].Get(), secondRig.Bone(B::Hips));  // references follow the copy
}

}  // namespace
}  // namespace ql
