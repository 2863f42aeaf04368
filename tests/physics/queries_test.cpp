// Ray casts, layer masks, the layer collision matrix from data, and pointer picks.
#include "engine/core/type_registry.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_settings.h"
#include "tests/physics/physics_fixture.h"

namespace ql::test {
namespace {

class RaycastTest : public PhysicsTest {
 protected:
  RaycastTest() {
    // Along +z from the origin: a trigger, a wall on layer 0, a body on layer 5, a helper
    // on the ignore-ray-casts layer, and far away a wall on layer 9.
    StaticBox("Zone", {0, 0, 5}, {2, 2, 2}, true);
    StaticBox("Wall", {0, 0, 10}, {4, 4, 1});
    RigidBody& crate = DynamicBox("Crate", {0, 0, 20}, {2, 2, 2});
    crate.SetKinematic(true);
    crate.Object().SetLayer(5);
    StaticBox("Helper", {0, 0, -5}, {2, 2, 2}).SetLayer(kIgnoreRaycastLayer);
    StaticBox("Far", {0, 0, 5000}, {2, 2, 2}).SetLayer(9);
  }
};

TEST_F(RaycastTest, MasksTriggersAndDistancesPickTheFirstHit) {
  struct Case {
    const char* name;
    Vec3 origin;
    Vec3 direction;
    float maxDistance;
    LayerMask mask;
    TriggerHits triggers;
    const char* expected;  // null: no hit
    float distance;
  };
  const Case cases[] = {
      {"first hit is the trigger",
       {0, 0, 0},
       {0, 0, 1},
       kUnlimited,
       kDefaultRaycastLayers,
       TriggerHits::Hit,
       "Zone",
       4},
      {"triggers ignored",
       {0, 0, 0},
       {0, 0, 1},
       kUnlimited,
       kDefaultRaycastLayers,
       TriggerHits::Ignore,
       "Wall",
       9.5f},
      {"direction need not be unit",
       {0, 0, 0},
       {0, 0, 7},
       kUnlimited,
       kAllLayers,
       TriggerHits::Ignore,
       "Wall",
       9.5f},
      {"only layer 5",
       {0, 0, 0},
       {0, 0, 1},
       kUnlimited,
       LayerBit(5),
       TriggerHits::Hit,
       "Crate",
       19},
      {"too short",
       {0, 0, 0},
       {0, 0, 1},
       9,
       kDefaultRaycastLayers,
       TriggerHits::Ignore,
       nullptr,
       0},
      {"just long enough",
       {0, 0, 0},
       {0, 0, 1},
       9.6f,
       kDefaultRaycastLayers,
       TriggerHits::Ignore,
       "Wall",
       9.5f},
      {"unlimited reaches far",
       {0, 0, 0},
       {0, 0, 1},
       kUnlimited,
       LayerBit(9),
       TriggerHits::Hit,
       "Far",
       4999},
      {"default mask skips ignore-ray-casts",
       {0, 0, 0},
       {0, 0, -1},
       kUnlimited,
       kDefaultRaycastLayers,
       TriggerHits::Hit,
       nullptr,
       0},
      {"asked for explicitly",
       {0, 0, 0},
       {0, 0, -1},
       kUnlimited,
       kAllLayers,
       TriggerHits::Hit,
       "Helper",
       4},
      {"from behind the crate",
       {0, 0, 30},
       {0, 0, -1},
       kUnlimited,
       kAllLayers,
       TriggerHits::Ignore,
       "Crate",
       9},
      {"from inside a box it leaves unhit",
       {0, 0, 10},
       {0, 0, 1},
       5,
       kAllLayers,
       TriggerHits::Hit,
       nullptr,
       0},
      {"zero direction",
       {0, 0, 0},
       {0, 0, 0},
       kUnlimited,
       kAllLayers,
       TriggerHits::Hit,
       nullptr,
       0},
      {"zero distance", {0, 0, 0}, {0, 0, 1}, 0, kAllLayers, TriggerHits::Hit, nullptr, 0},
      {"misses beside", {5, 0, 0}, {0, 0, 1}, kUnlimited, kAllLayers, TriggerHits::Hit, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto hit = physics.Raycast(c.origin, c.direction, c.maxDistance, c.mask, c.triggers);
    if (!c.expected) {
      EXPECT_FALSE(hit) << "hit " << hit->object->Name();
      continue;
    }
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->Name(), c.expected);
    EXPECT_NEAR(hit->distance, c.distance, 0.05f);
    EXPECT_NEAR(glm::length(hit->point - (c.origin + glm::normalize(c.direction) * hit->distance)),
                0, 1e-3);
    EXPECT_NEAR(glm::dot(hit->normal, glm::normalize(c.direction)), -1, 1e-3);  // faces the ray
    EXPECT_EQ(hit->collider, hit->object->Get<Collider>());
    EXPECT_EQ(hit->body, hit->object->Get<RigidBody>());
  }
}

TEST_F(RaycastTest, RaysSeeNewAndChangedCollidersAtOnce) {
  StaticBox("Fresh", {0, 0, 2}, {1, 1, 1});
  auto hit = physics.Raycast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object->Name(), "Fresh");
  world.FindByName("Fresh")->Get<Collider>()->SetEnabled(false);
  hit = physics.Raycast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object->Name(), "Zone");
  // Something being destroyed is no longer hit, even before the end of the frame.
  world.Destroy(*world.FindByName("Zone"));
  hit = physics.Raycast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object->Name(), "Wall");
  // A moved static collider is seen after the next step, or when asked.
  world.FindByName("Wall")->GetTransform().SetPosition({0, 0, 8});
  physics.SyncTransforms();
  hit = physics.Raycast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 7.5f, 1e-3);
}

TEST_F(PhysicsTest, RaysNameTheChildColliderOfACompoundBody) {
  SceneObject& bot = Object("Bot", {0, 0, 0});
  SceneObject& head = Object("Head", {0, 8, 0}, &bot);
  head.AddComponent<SphereCollider>().SetRadius(1);
  head.SetLayer(6);
  SceneObject& chest = Object("Chest", {0, 4, 0}, &bot);
  chest.AddComponent<BoxCollider>().SetSize({2, 4, 2});
  RigidBody& body = bot.AddComponent<RigidBody>();
  body.SetKinematic(true);
  auto hit = physics.Raycast({0, 8, -10}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, &head);
  EXPECT_EQ(hit->body, &body);
  hit = physics.Raycast({0, 8, -10}, {0, 0, 1}, kUnlimited, kAllLayers & ~LayerBit(6));
  EXPECT_FALSE(hit);
  hit = physics.Raycast({0, 4, -10}, {0, 0, 1}, kUnlimited, kAllLayers & ~LayerBit(6));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, &chest);
  EXPECT_EQ(physics.PickObject({0, 4, -10}, {0, 0, 1}), &chest);
}

TEST_F(PhysicsTest, RaysLookThroughAnIgnoredObjectAndItsParts) {
  // A character probes the ground from its hip: its own parts under the hip are not ground.
  Ground();
  SceneObject& bot = Object("Bot", {0, 0, 0});
  SceneObject& hip = Object("Hip", {0, 10, 0}, &bot);
  hip.AddComponent<SphereCollider>().SetRadius(1);
  hip.AddComponent<RigidBody>().SetKinematic(true);
  for (int i = 0; i < 6; ++i) {
    SceneObject& part = Object("Part" + std::to_string(i), {0, 8.5f - i * 1.2f, 0}, &hip);
    part.AddComponent<BoxCollider>().SetSize({1, 0.5f, 1});
    part.AddComponent<RigidBody>().SetKinematic(true);
  }
  // From inside the hip, the first part below it is met (a ray leaving a shape misses it).
  const Vec3 down(0, -1, 0);
  auto hit = physics.Raycast({0, 10, 0}, down, 50, kAllLayers, TriggerHits::Ignore);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object->Name(), "Part0");
  hit = physics.Raycast({0, 10, 0}, down, 50, kAllLayers, TriggerHits::Ignore, &bot);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object->Name(), "Ground");
  EXPECT_NEAR(hit->distance, 10, 1e-3);
  // Only what lies on and below the ignored object is looked through.
  hit = physics.Raycast({0, 10, 0}, down, 50, kAllLayers, TriggerHits::Ignore,
                        world.FindByName("Part0"));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object->Name(), "Part1");
  EXPECT_FALSE(physics.Raycast({0, 10, 0}, down, 9, kAllLayers, TriggerHits::Ignore, &bot));
}

TEST_F(PhysicsTest, UnlimitedRaysFindTheNearestOfManyAlongALongRow) {
  // A long row of posts, static and kinematic, made out of order: from every post, the
  // first post hit ahead is the next one, however far the row goes on behind it.
  constexpr int kPosts = 300;
  std::vector<int> order(kPosts);
  for (int i = 0; i < kPosts; ++i) order[static_cast<std::size_t>(i)] = (i * 7919) % kPosts;
  for (int i : order) {
    const Vec3 at(0, 0, static_cast<float>(i) * 10);
    if (i % 3 == 0) {
      DynamicBox("Post" + std::to_string(i), at, {2, 2, 2}).SetKinematic(true);
    } else {
      StaticBox("Post" + std::to_string(i), at, {2, 2, 2});
    }
  }
  for (int from = 0; from < kPosts - 1; from += 13) {
    SCOPED_TRACE(from);
    const Vec3 origin(0, 0, static_cast<float>(from) * 10 + 5);
    const auto ahead = physics.Raycast(origin, {0, 0, 1});
    ASSERT_TRUE(ahead);
    EXPECT_EQ(ahead->object->Name(), "Post" + std::to_string(from + 1));
    EXPECT_NEAR(ahead->distance, 4, 1e-3);
    const auto behind = physics.Raycast(origin, {0, 0, -1});
    ASSERT_TRUE(behind);
    EXPECT_EQ(behind->object->Name(), "Post" + std::to_string(from));
    // Slanting out of the row: the next post's corner is still the nearest hit.
    const auto slant = physics.Raycast(origin + Vec3(0.5f, 0, 0), {0.1f, 0, 1});
    ASSERT_TRUE(slant);
    EXPECT_EQ(slant->object->Name(), "Post" + std::to_string(from + 1));
  }
}

// Reads the settings asset from JSON the way the data loader does.
class SettingsReader : public FieldReader {
 public:
  Referenceable* ResolveLocal(std::string_view) override { return nullptr; }
  SceneObject* LoadTemplate(std::string_view) override { return nullptr; }
  std::shared_ptr<void> LoadAsset(std::string_view, const AssetType&) override { return nullptr; }
  void Error(std::string message) override { errors.push_back(FieldPath() + ": " + message); }
  std::vector<std::string> errors;
};

TEST_F(PhysicsTest, LayerMatrixComesFromData) {
  const Json json = Json::parse(R"({
    "layers": ["Default", "", "Ignore Raycast", "", "", "", "", "", "Arrow", "", "", "", "", "", "Hero"],
    "ignoredPairs": [{"first": "Arrow", "second": "Hero"}, {"first": "Hero", "second": "Ghost"}],
    "gravity": [0, -50, 0]
  })");
  PhysicsSettings settings;
  SettingsReader reader;
  ReadDeclaredFields(&settings, DeclaredFieldsOf<PhysicsSettings>(), json, reader);
  ASSERT_TRUE(reader.errors.empty());
  LogCapture capture;
  physics.ApplySettings(settings);
  EXPECT_TRUE(
      capture.Contains(LogLevel::Error, "ignoredPairs[1] names an unknown layer \"Ghost\""));
  EXPECT_EQ(physics.LayerIndex("Hero"), 14);
  EXPECT_EQ(physics.MaskOf({"Arrow", "Hero"}), LayerBit(8) | LayerBit(14));
  EXPECT_FALSE(physics.LayersCollide(8, 14));
  EXPECT_FALSE(physics.LayersCollide(14, 8));
  EXPECT_TRUE(physics.LayersCollide(8, 0));
  EXPECT_EQ(physics.Gravity(), Vec3(0, -50, 0));

  // An arrow-layer ball falls through a hero-layer floor but lands on a default one.
  StaticBox("HeroFloor", {0, 0, 0}, {10, 1, 10}).SetLayer(14);
  StaticBox("Floor", {0, -20, 0}, {10, 1, 10});
  RigidBody& ball = DynamicSphere("Ball", {0, 5, 0});
  ball.Object().SetLayer(8);
  Log(ball.Object(), "ball");
  Seconds(2);
  EXPECT_NEAR(ball.GetTransform().Position().y, -19, 0.1f);
  EXPECT_EQ(Count(journal, "ball: collision enter HeroFloor"), 0);
  EXPECT_EQ(Count(journal, "ball: collision enter Floor"), 1);
}

TEST_F(PhysicsTest, DataFilesBuildBodiesAndCollidersByName) {
  RegisterPhysicsTypes();
  SettingsReader reader;
  auto build = [&](SceneObject& object, const char* type, const char* fields) -> Component& {
    const ComponentType* t = TypeRegistry::FindComponent(type);
    EXPECT_NE(t, nullptr) << type;
    std::unique_ptr<Component> c = t->create();
    ReadDeclaredFields(c.get(), t->fields, Json::parse(fields), reader);
    return object.AddComponent(std::move(c), *t);
  };
  SceneObject& floor = Object("Floor", {0, -1, 0});
  build(floor, "BoxCollider", R"({"size": [40, 2, 40]})");
  SceneObject& limb = Object("Limb", {0, 5, 0});
  build(limb, "CapsuleCollider",
        R"({"radius": 0.5, "height": 4, "axis": "X", "centre": [0, 0, 0]})");
  build(limb, "RigidBody",
        R"({"mass": 3, "drag": 0, "useGravity": true, "kinematic": false, "fastMover": false})");
  SceneObject& zone = Object("Zone", {0, 0, 10});
  build(zone, "SphereCollider", R"({"radius": 2, "trigger": true})");
  ASSERT_TRUE(reader.errors.empty()) << reader.errors[0];
  EXPECT_EQ(TypeRegistry::FindAsset("PhysicsSettings") != nullptr, true);
  EXPECT_NE(TypeRegistry::FindComponent("MeshCollider"), nullptr);
  EXPECT_NE(TypeRegistry::FindComponent("HingeJoint"), nullptr);
  Seconds(1);
  // The limb lies on the floor along x; the zone is a trigger rays can be told to skip.
  EXPECT_NEAR(limb.GetTransform().Position().y, 0.5f, 0.05f);
  EXPECT_NEAR(glm::length(limb.GetTransform().Right() - Vec3(1, 0, 0)), 0, 0.05f);
  EXPECT_EQ(limb.Get<RigidBody>()->Mass(), 3);
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 1}, 20, kAllLayers, TriggerHits::Ignore));
  // A wrong value is reported with its field.
  Component& bad = build(Object("Bad", {0, 0, 0}), "CapsuleCollider", R"({"axis": "W"})");
  (void)bad;
  ASSERT_EQ(reader.errors.size(), 1u);
  EXPECT_NE(reader.errors[0].find("unknown value \"W\""), std::string::npos) << reader.errors[0];
}

}  // namespace
}  // namespace ql::test
