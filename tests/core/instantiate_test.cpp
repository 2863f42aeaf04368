/*
 * Checks what a copy of a template tree carries over and when it goes live. Declared fields keep
 * their values, references to objects or components inside the template tree must lead to their
 * counterparts in the copy, and references out of the tree must stay. Each test builds templates
 * in a World, calls Instantiate and reaches copied children through the copy's transform. Probes
 * and their journal show which hooks ran and which components lookups can find.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/core/probe.h"

namespace ql::test {
namespace {

struct Spawner : Component {
  int speed = 1;
  std::string label = "x";
  Ref<SceneObject> target;
  Ref<Spawner> partner;
  std::vector<Ref<SceneObject>> points;
  Ref<SceneObject> outside;
  // Covers the kinds of field a copy has to handle: plain values, references to an object and to a
  // component, a list of references, and one that the test points outside the tree.
  static void DeclareFields(FieldList<Spawner>& f) {
    f.Add("speed", &Spawner::speed)
        .Add("label", &Spawner::label)
        .Add("target", &Spawner::target)
        .Add("partner", &Spawner::partner)
        .Add("points", &Spawner::points)
        .Add("outside", &Spawner::outside);
  }
};

TEST(Instantiate, CopiesFieldValuesAndRemapsReferencesInsideTheTree) {
  World world;
  SceneObject& outsider = world.CreateObject("outsider");
  SceneObject& tmpl = world.CreateTemplateObject("Bot");
  SceneObject& head = world.CreateTemplateObject("Head", &tmpl);
  head.GetTransform().SetLocalPosition({0, 17, 0});
  head.SetTag("Puppet");
  head.SetLayer(9);
  Spawner& original = tmpl.AddComponent<Spawner>();
  Spawner& other = head.AddComponent<Spawner>();
  original.speed = 7;
  original.label = "boss";
  original.target = &head;
  original.partner = &other;
  // The list names the child and the template root, so the root has to be remapped like its
  // descendants.
  original.points = {Ref<SceneObject>(&head), Ref<SceneObject>(&tmpl)};
  original.outside = &outsider;

  SceneObject& copy = world.Instantiate(tmpl, {5, 0, 0}, Quat(1, 0, 0, 0));
  EXPECT_EQ(copy.Name(), "Bot");
  EXPECT_FALSE(copy.IsTemplate());
  EXPECT_TRUE(copy.ActiveInHierarchy());
  Spawner* s = copy.Get<Spawner>();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->speed, 7);
  EXPECT_EQ(s->label, "boss");
  SceneObject* copiedHead = &copy.GetTransform().Child(0)->Object();
  EXPECT_EQ(s->target.Get(), copiedHead);
  EXPECT_EQ(s->partner.Get(), copiedHead->Get<Spawner>());
  ASSERT_EQ(s->points.size(), 2u);
  EXPECT_EQ(s->points[0].Get(), copiedHead);
  EXPECT_EQ(s->points[1].Get(), &copy);
  EXPECT_EQ(s->outside.Get(), &outsider) << "references leaving the tree stay as they are";
  EXPECT_EQ(copiedHead->Tag(), "Puppet");
  EXPECT_EQ(copiedHead->Layer(), 9);
  // Head sits at (0, 17, 0) under a root placed at (5, 0, 0) without rotation, so its world
  // position is (5, 17, 0).
  EXPECT_NEAR(copiedHead->GetTransform().Position().y, 17.0f, 1e-5f);
  EXPECT_NEAR(copiedHead->GetTransform().Position().x, 5.0f, 1e-5f);

  // The template stays untouched.
  EXPECT_EQ(original.target.Get(), &head);
  EXPECT_TRUE(tmpl.IsTemplate());
  EXPECT_FALSE(tmpl.ActiveInHierarchy());
  // Two, not four: the copy's root and head count, while the template's own two Spawners stay
  // hidden from lookups.
  EXPECT_EQ(world.FindAll<Spawner>().size(), 2u);
}

struct Limb {
  std::string name;
  Ref<SceneObject> bone;
  // Limb is a plain record, not a component, so it lists its own fields for the reference inside
  // it to be found.
  static void DeclareFields(FieldList<Limb>& f) { f.Add("name", &Limb::name).Add("bone", &Limb::bone); }
};

struct Body : Component {
  std::vector<Limb> limbs;
  static void DeclareFields(FieldList<Body>& f) { f.Add("limbs", &Body::limbs); }
};

TEST(Instantiate, ReferencesInsideRecordsInsideListsAreRemappedToo) {
  World world;
  SceneObject& tmpl = world.CreateTemplateObject("Figure");
  SceneObject& arm = world.CreateTemplateObject("Arm", &tmpl);
  tmpl.AddComponent<Body>().limbs = {{"arm", Ref<SceneObject>(&arm)}};
  SceneObject& copy = world.Instantiate(tmpl);
  const Body* body = copy.Get<Body>();
  ASSERT_EQ(body->limbs.size(), 1u);
  EXPECT_EQ(body->limbs[0].name, "arm");
  EXPECT_EQ(body->limbs[0].bone.Get(), &copy.GetTransform().Child(0)->Object());
}

TEST(Instantiate, InsideAnotherObjectsHookRunsTheCopysAwakeAndEnableAtOnce) {
  Journal j;  // outlives the world, whose teardown still writes to it
  World world;
  SceneObject& tmpl = world.CreateTemplateObject("T");
  auto probe = std::make_unique<Probe>();
  tmpl.AddComponent(std::move(probe), TypeRegistry::TypeOf<Probe>());
  SceneObject& host = world.CreateObject("host");
  Probe& hostProbe = AddProbe(host, j, "host");
  hostProbe.onStart = [&](Probe& self) {
    SceneObject& copy = self.GetWorld().Instantiate(tmpl);
    // Copies start with the template's field values; give this one a journal for the check.
    Probe* p = copy.Get<Probe>();
    // Awake and OnEnable already ran inside Instantiate, while the copy's journal was still null,
    // so they leave no entry and copy.Start is its first.
    p->journal = &j;
    p->label = "copy";
    j.push_back("instantiated");
  };
  world.Step(0.01f);
  // A copy made while Starts run is started in the same pass, before anyone's Update.
  EXPECT_THAT(j, ::testing::ElementsAre("host.Awake", "host.OnEnable", "host.Start", "instantiated",
                                        "copy.Start", "host.Update", "copy.Update",
                                        "host.LateUpdate", "copy.LateUpdate"));
}

TEST(Instantiate, InactiveTemplateChildStaysInactiveInTheCopy) {
  Journal j;  // outlives the world, whose teardown still writes to it
  World world;
  SceneObject& tmpl = world.CreateTemplateObject("T");
  SceneObject& hidden = world.CreateTemplateObject("hidden", &tmpl);
  hidden.SetActive(false);
  hidden.AddComponent<Probe>();
  SceneObject& copy = world.Instantiate(tmpl);
  SceneObject& copiedHidden = copy.GetTransform().Child(0)->Object();
  EXPECT_FALSE(copiedHidden.ActiveInHierarchy());
  // The copied Probe sits on an inactive child and lookups pass over the template's, so nothing is
  // found until the child is activated.
  EXPECT_EQ(world.FindFirst<Probe>(), nullptr);
  copiedHidden.SetActive(true);
  EXPECT_NE(world.FindFirst<Probe>(), nullptr);
}

}  // namespace
}  // namespace ql::test
