// What the draw list receives from renderers, and the particle and trail lifecycles; all
// without a GPU.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/demo_scene.h"
#include "engine/render/draw_list.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_scene.h"
#include "engine/render/segmented_renderer.h"
#include "engine/render/trail_renderer.h"

namespace ql {
namespace {

// Every call makes a new Material, even for equal colours. The batching tests lean on this: their
// pieces own separate materials, so only equal looks, not a shared pointer, can bring them into
// one batch.
std::shared_ptr<Material> Colored(const Color& c, ShaderKind kind = ShaderKind::Lit) {
  auto m = std::make_shared<Material>(kind);
  m->SetColor("_Color", c);
  return m;
}

// World, main camera and draw list for one test. The camera stands at z = -30 and sees towards +z,
// so a box on the axis at z = 10 is 40 units in front of it and one at z = -60 is 30 units behind.
struct SceneFixture : ::testing::Test {
  World world;
  Camera* camera = nullptr;
  DrawList list;

  SceneFixture() {
    SceneObject& o = world.CreateObject("Camera");
    o.SetTag("MainCamera");
    o.GetTransform().SetPosition({0, 0, -30});
    camera = &o.AddComponent<Camera>();
  }
  // All boxes carry the same object name, so tests tell them apart by position or by the returned
  // renderer. The shape is only a default; the batching test replaces it afterwards.
  MeshRenderer& Box(const Vec3& at, std::shared_ptr<Material> m) {
    SceneObject& o = world.CreateObject("Box");
    o.GetTransform().SetPosition(at);
    auto& r = o.AddComponent<MeshRenderer>();
    r.SetShape(MeshShape::Box);
    r.SetSharedMaterial(std::move(m));
    return r;
  }
  // The list is a snapshot: a change to the world shows only after another call. The aspect is a
  // portrait 540 to 960, or 0.5625, and the last argument is the width of the shadow volume that
  // the shadow detail cases count on.
  void Build() { list.Build(world, *camera, 540.0f / 960.0f, 100); }
  // Searches the opaque draws only and returns the first whose centre lies within a thousandth of
  // a unit, or null when none does. Callers must keep their boxes apart, or one would hide another
  // here.
  const MeshDraw* DrawAt(const Vec3& centre) {
    for (const MeshDraw* d : list.Opaque()) {
      if (glm::length(d->centre - centre) < 1e-3f) return d;
    }
    return nullptr;
  }
};

TEST_F(SceneFixture, SharedMaterialChangesReachEveryUserButOverridesWin) {
  auto shared = Colored({1, 1, 0, 1});
  MeshRenderer& a = Box({-3, 0, 0}, shared);
  MeshRenderer& b = Box({3, 0, 0}, shared);
  b.Overrides().SetColor("_Color", {0, 0, 1, 1});
  // The material changes after both renderers received it, so a turns green only if the draw list
  // reads the shared material at build time. b keeps the blue set on its own overrides.
  shared->SetColor("_Color", {0, 1, 0, 1});
  Build();
  ASSERT_NE(DrawAt({-3, 0, 0}), nullptr);
  EXPECT_EQ(DrawAt({-3, 0, 0})->look.color, Vec4(0, 1, 0, 1));
  EXPECT_EQ(DrawAt({3, 0, 0})->look.color, Vec4(0, 0, 1, 1));
  // The override stays on b's renderer: a's overrides and the material are untouched.
  EXPECT_TRUE(a.Overrides().Empty());
  EXPECT_EQ(shared->GetColor("_Color"), (Color{0, 1, 0, 1}));
}

TEST(ResolveLook, ColourPropertiesCombineAsDocumented) {
  Material m(ShaderKind::Lit);
  // The two colours multiply channel by channel: red is 0.5 * 1, green is 1 * 0.5, and blue and
  // alpha stay at 1.
  m.SetColor("_Color", {0.5f, 1, 1, 1});
  m.SetColor("_MainColor", {1, 0.5f, 1, 1});
  PropertyOverrides o;
  // The shade colour comes from the overrides alone, since the material never sets this key. That
  // is why resolving the same material with null overrides must report no shade colour.
  o.SetColor("_AmbinetColor", {0.1f, 0.2f, 0.3f, 1});
  const ResolvedLook look = ResolveLook(m, &o);
  EXPECT_EQ(look.color, Vec4(0.5f, 0.5f, 1, 1));
  EXPECT_TRUE(look.hasShadeColor);
  EXPECT_EQ(look.shadeColor, Vec4(0.1f, 0.2f, 0.3f, 1));
  EXPECT_FALSE(ResolveLook(m, nullptr).hasShadeColor);
}

TEST_F(SceneFixture, DisabledOrInactiveRenderersDrawNothing) {
  MeshRenderer& a = Box({0, 0, 0}, Colored({1, 0, 0, 1}));
  MeshRenderer& b = Box({2, 0, 0}, Colored({1, 0, 0, 1}));
  Build();
  EXPECT_EQ(list.Opaque().size(), 2u);
  // Two separate switches are tested together: the renderer's own enabled flag on a, and the
  // active state of the whole object on b. Either one has to take the box out of the list.
  a.SetEnabled(false);
  b.Object().SetActive(false);
  Build();
  EXPECT_TRUE(list.Opaque().empty());
  // Only a comes back. b is still on an inactive object, so one draw is expected and not two.
  a.SetEnabled(true);
  Build();
  EXPECT_EQ(list.Opaque().size(), 1u);
}

// The render scene keeps its renderers in the order they went live, without holes, however
// they come and go (disabled, deactivated, destroyed, enabled again).
TEST_F(SceneFixture, RenderersStayListedOnceInTheOrderTheyWentLive) {
  std::vector<MeshRenderer*> boxes;
  for (int i = 0; i < 5; ++i) boxes.push_back(&Box({float(i), 0, 0}, Colored({1, 0, 0, 1})));
  // The reference is taken once and read again after each change, so the checks follow the scene's
  // live list.
  const RenderScene& scene = RenderScene::Of(world);
  // Copies the current list on each call, which lets it be compared as a whole, order included,
  // with the expected pointers.
  auto listed = [&] {
    std::vector<const Renderer*> out(scene.Renderers().begin(), scene.Renderers().end());
    return out;
  };
  using List = std::vector<const Renderer*>;
  EXPECT_EQ(listed(), (List{boxes[0], boxes[1], boxes[2], boxes[3], boxes[4]}));
  // Leaving from the middle must close the gap and keep the rest in order: 0 1 2 3 4 becomes 0 2
  // 4.
  boxes[1]->SetEnabled(false);
  boxes[3]->Object().SetActive(false);
  EXPECT_EQ(listed(), (List{boxes[0], boxes[2], boxes[4]}));
  boxes[1]->SetEnabled(true);
  // Enabling a renderer that is already enabled must not list it a second time. The first call put
  // box 1 at the end, behind 4, and it has lost its old place between 0 and 2.
  boxes[1]->SetEnabled(true);
  world.Destroy(boxes[2]->Object());
  // The list is read only after a step that follows Destroy. A step of zero seconds gives the
  // world its turn without moving time on.
  world.Step(0);
  EXPECT_EQ(listed(), (List{boxes[0], boxes[4], boxes[1]}));
  // From 4 1, box 0 having left, box 3 joins to give 4 1 3, and box 0 then returns last: 4 1 3 0.
  // Going live again counts as a new arrival, whatever the order of creation.
  boxes[0]->SetEnabled(false);
  boxes[3]->Object().SetActive(true);
  boxes[0]->SetEnabled(true);
  EXPECT_EQ(listed(), (List{boxes[4], boxes[1], boxes[3], boxes[0]}));
  Build();
  EXPECT_EQ(list.Opaque().size(), 4u);
}

TEST_F(SceneFixture, ObjectsBehindTheCameraAreCulledButStillCastShadows) {
  MeshRenderer& behind = Box({0, 0, -60}, Colored({1, 0, 0, 1}));
  Build();
  EXPECT_TRUE(list.Opaque().empty());
  // Moves the same box from 30 units behind the camera to 40 units in front of it. Nothing else
  // changes, so its position alone decides whether it is drawn.
  behind.GetTransform().SetPosition({0, 0, 10});
  Build();
  EXPECT_EQ(list.Opaque().size(), 1u);
  EXPECT_EQ(list.ShadowCasters().size(), 1u);
  behind.SetCastsShadows(false);
  Build();
  EXPECT_TRUE(list.ShadowCasters().empty());
}

TEST_F(SceneFixture, SwappingAFigureSlotRecoloursOnlyThePartsOfThatSlot) {
  SceneObject& figure = BuildBlockFigure(world, FigureLook{}, {0, -9, 0}, 0);
  auto* renderer = figure.GetInChildren<SegmentedRenderer>();
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(renderer->Object().Name(), "man-swimsuit");
  ASSERT_EQ(renderer->MaterialCount(), 3);
  // This is a copy of the slot list, so replacing an entry has no effect until the list is handed
  // back through SetSharedMaterials.
  auto slots = renderer->SharedMaterials();
  const Vec4 dead(0.3f, 0.3f, 0.3f, 1);
  // The parts are later counted by exact colour, so this grey must differ from the colours of the
  // figure's other slots, or their parts would be counted too.
  slots[1] = Colored({dead.r, dead.g, dead.b, 1});
  renderer->SetSharedMaterials(slots);
  Build();
  int deadParts = 0, expected = 0;
  // A comparison adds 0 or 1, so this counts the parts assigned to slot 1. The check that it is
  // above zero keeps the test from passing on a figure that has no such part.
  for (const BodyPart& p : renderer->Parts()) expected += p.slot == 1;
  for (const MeshDraw* d : list.Opaque()) deadParts += d->look.color == dead;
  EXPECT_GT(expected, 0);
  EXPECT_EQ(deadParts, expected);
}

TEST_F(SceneFixture, CopiedFiguresDrawOnTheirOwnBones) {
  // The figures stand at x = -10 and x = 10, far enough apart that the sign of a part's x tells
  // which figure it belongs to.
  SceneObject& original = BuildBlockFigure(world, FigureLook{}, {-10, -9, 60}, 0);
  SceneObject& copy = world.Instantiate(original, Vec3(10, -9, 60), Quat(1, 0, 0, 0));
  Build();
  const std::size_t parts = original.GetInChildren<SegmentedRenderer>()->Parts().size();
  ASSERT_EQ(list.Opaque().size(), 2 * parts);
  int left = 0, right = 0;
  // The conditional picks one of the two counters itself, and the increment then applies to that
  // counter.
  for (const MeshDraw* d : list.Opaque()) (d->centre.x < 0 ? left : right)++;
  EXPECT_EQ(left, static_cast<int>(parts));
  EXPECT_EQ(right, static_cast<int>(parts));
  // Moving the copy's hips moves only the copy's parts.
  copy.GetTransform().FindDeep("mixamorig:Hips")->SetPosition({10, 30, 60});
  Build();
  int high = 0;
  // Both figures were placed at y = -9 and only the copy's hips were raised to 30, so a part above
  // 20 has followed those hips.
  for (const MeshDraw* d : list.Opaque()) high += d->centre.y > 20;
  EXPECT_GT(high, 0);
  // At most one figure's worth of parts may be high. If the original shared bones with the copy,
  // its parts would rise too and the count could reach twice that number.
  EXPECT_LT(high, static_cast<int>(parts) + 1);
}

TEST_F(SceneFixture, WaterGlassAndSkyGoWhereTheyBelong) {
  Box({0, -5, 0}, Colored({0, 0, 1, 1}, ShaderKind::Water));
  Box({0, 0, 10}, Colored({1, 1, 1, 0.3f}, ShaderKind::Transparent));
  // Added after the nearer pane, so insertion order would be near first. The depth check passes
  // only if the list sorts glass from far to near, the order blending needs.
  Box({0, 0, 20}, Colored({1, 1, 1, 0.3f}, ShaderKind::Transparent));
  Box({0, 0, 0}, Colored({1, 1, 1, 1}, ShaderKind::Sky));
  Build();
  EXPECT_EQ(list.Water().size(), 1u);
  ASSERT_EQ(list.Transparent().size(), 2u);
  EXPECT_GT(list.Transparent()[0]->depth, list.Transparent()[1]->depth);  // far first
  // The sky box has no place among the opaque draws, and neither do the water and the glass, so
  // this list stays empty although four boxes exist.
  EXPECT_TRUE(list.Opaque().empty());
}

// ---- particles and trails ----

struct ParticleFixture : ::testing::Test {
  World world;
  // Configured before it wakes, as a loaded template would be.
  ParticleSystem& Make(const ParticleSettings& s) {
    SceneObject& o = world.CreateObject("Effect");
    // The object is inactive while the component is added and set up, so activation is the first
    // moment the system can act on playOnAwake, and by then it has the caller's settings.
    o.SetActive(false);
    auto& ps = o.AddComponent<ParticleSystem>();
    ps.Settings() = s;
    o.SetActive(true);
    return ps;
  }
  void Run(float seconds) {
    // Steps are 0.02 s long, so one second takes about 50. The float sum carries rounding error
    // and may allow one step more, so tests leave a margin around exact times.
    for (float t = 0; t < seconds; t += 0.02f) world.Step(0.02f);
  }
};

TEST_F(ParticleFixture, OneShotPlaysThenRemovesItselfWhenTheLastParticleDies) {
  ParticleSettings s;
  s.playOnAwake = false;
  s.duration = 0.5f;
  // One burst of ten particles at time zero. The lifetime range has equal ends, so all ten live
  // exactly one second and die together.
  s.bursts = {{0, 10}};
  s.lifetime = {1, 1};
  s.finishAction = FinishAction::Destroy;
  ParticleSystem& ps = Make(s);
  // The reference turns false once the object is destroyed. After the last run only this may be
  // asked, because ps then refers to a component that is gone.
  Ref<SceneObject> object(&ps.Object());
  world.Step(0.02f);
  EXPECT_FALSE(ps.IsPlaying());
  EXPECT_EQ(ps.ParticleCount(), 0);
  ps.Play();
  world.Step(0.02f);
  EXPECT_TRUE(ps.IsPlaying());
  EXPECT_EQ(ps.ParticleCount(), 10);
  // About 0.62 s have passed since Play: more than the 0.5 s duration, less than the 1 s lifetime.
  // The system therefore counts as playing but no longer as emitting.
  Run(0.6f);  // past the duration: no longer emitting, particles still alive
  ASSERT_TRUE(object);
  EXPECT_FALSE(ps.IsEmitting());
  EXPECT_TRUE(ps.IsPlaying());
  // This brings the total to about 1.12 s, past the lifetime of the particles, so the finish
  // action has run.
  Run(0.5f);
  EXPECT_FALSE(object) << "a finished one-shot must remove itself";
}

TEST_F(ParticleFixture, RateEmitsAtTheStatedPaceAndStopLetsParticlesFade) {
  ParticleSettings s;
  s.looping = true;
  s.rate = 50;
  // No particle can die within the 1.5 s of this test, so the count equals the number emitted: 50
  // a second for one second.
  s.lifetime = {10, 10};
  s.finishAction = FinishAction::Disable;
  ParticleSystem& ps = Make(s);
  Run(1.0f);
  EXPECT_NEAR(ps.ParticleCount(), 50, 2);
  // Without an argument, Stop ends emission but leaves the living particles alone, so the system
  // still counts as playing and the count holds steady through the next half second.
  ps.Stop();
  EXPECT_FALSE(ps.IsEmitting());
  EXPECT_TRUE(ps.IsPlaying());
  const int before = ps.ParticleCount();
  Run(0.5f);
  EXPECT_EQ(ps.ParticleCount(), before);
  // With true the particles go at once. Nothing is left to wait for, so the finish action disables
  // the object within this call, before any further step.
  ps.Stop(true);
  EXPECT_FALSE(ps.IsPlaying());
  EXPECT_FALSE(ps.Object().ActiveSelf());
}

TEST_F(ParticleFixture, GravityAndTimeScaleMoveParticles) {
  ParticleSettings s;
  s.bursts = {{0, 1}};
  // With no starting speed, gravity is the only thing that can move the particle, which makes its
  // fall easy to predict.
  s.speed = {0, 0};
  s.lifetime = {5, 5};
  s.gravity = {0, -10, 0};
  s.duration = 5;
  ParticleSystem& ps = Make(s);
  // Frozen game time: the particle neither ages nor falls.
  world.Time().SetTimeScale(0);
  // Six seconds of steps exceed the five second lifetime, so a particle that aged in frozen time
  // would be gone by now.
  Run(6.0f);
  EXPECT_EQ(ps.ParticleCount(), 1);
  world.Time().SetTimeScale(1);
  Run(1.0f);
  SceneObject& camObject = world.CreateObject("Camera");
  camObject.SetTag("MainCamera");
  camObject.GetTransform().SetPosition({0, 0, -50});
  Camera& cam = camObject.AddComponent<Camera>();
  DrawList list;
  list.Build(world, cam, 1, 0);
  // One particle is drawn as two triangles, hence six vertices.
  ASSERT_EQ(list.Sprites().size(), 6u);
  Vec3 centre(0);
  // The mean of the six vertices is the centre of the square: the two corners used twice lie
  // opposite each other, so their extra weight cancels out.
  for (const SpriteVertex& v : list.Sprites()) centre += v.position / 6.0f;
  EXPECT_NEAR(centre.y, -5, 0.5);  // about g t^2 / 2 after one second
}

TEST(ParticlePresets, EveryPresetMakesVisibleParticlesAndFinishesOrLoops) {
  // Walks the enum's own table, so a preset added there is tested without a change here.
  for (const auto& [preset, name] : EnumNames<ParticlePreset>::kEntries) {
    if (preset == ParticlePreset::None) continue;
    // A new world for each preset keeps the effects of one from counting towards the next.
    World world;
    SceneObject& o = world.CreateObject(name);
    auto& ps = o.AddComponent<ParticleSystem>();
    ps.ApplyPreset(preset);
    ps.Play();
    Ref<SceneObject> ref(&o);
    int most = 0;
    // 300 steps of 0.02 s make six seconds. A one-shot preset has to finish and remove itself
    // within that time, while a looping one has to survive it.
    for (int i = 0; i < 300; ++i) {
      world.Step(0.02f);
      // Must come before ps is used: once the object is destroyed, the component reference is no
      // longer valid.
      if (!ref) break;
      // Keeps the peak, since a count taken at the end would be zero for a burst that has already
      // faded.
      most = std::max(most, ps.ParticleCount());
    }
    EXPECT_GT(most, 0) << name;
    const bool loops = MakeParticlePreset(preset).looping;
    EXPECT_EQ(static_cast<bool>(ref), loops)
        << name << (loops ? " should keep going" : " should remove itself");
  }
}

TEST(TrailRenderer, KeepsRecentPointsAndClearsOnRequest) {
  World world;
  SceneObject& o = world.CreateObject("Arrow");
  auto& trail = o.AddComponent<TrailRenderer>();
  trail.SetTime(0.2f);
  // Fifty frames last one second, five times the trail's memory, so the oldest points must have
  // been dropped along the way. The object moves before each step, so every frame brings a new
  // position.
  for (int i = 0; i < 50; ++i) {
    o.GetTransform().SetPosition({0, 0, static_cast<float>(i)});
    world.Step(0.02f);
  }
  // 0.2 s at 0.02 s a frame, one point a frame.
  EXPECT_GE(trail.PointCount(), 10);
  // 0.2 / 0.02 gives ten points. The two extra allow for the newest point and for rounding at the
  // old end.
  EXPECT_LE(trail.PointCount(), 12);
  trail.Clear();
  EXPECT_EQ(trail.PointCount(), 0);
  // Emission is switched off so that the next step cannot add a point to the cleared trail.
  trail.SetEmitting(false);
  world.Step(0.02f);
  EXPECT_EQ(trail.PointCount(), 0);
}

// Fill-bound renderers shade each pixel once when nearer surfaces come first.
TEST_F(SceneFixture, OpaqueDrawsRunNearToFarWhateverTheirMaterials) {
  auto red = Colored({1, 0, 0, 1});
  auto unlit = Colored({0, 1, 0, 1}, ShaderKind::Unlit);
  // The distances are out of order on purpose. Sorted they run 0, 5, 20 with the unlit material
  // and 33, 40, 60 with the red one.
  for (float z : {40.0f, 5.0f, 60.0f, 20.0f, 0.0f, 33.0f}) Box({0, 0, z}, z > 25 ? red : unlit);
  Build();
  ASSERT_EQ(list.Opaque().size(), 6u);
  for (std::size_t i = 1; i < list.Opaque().size(); ++i) {
    EXPECT_LE(list.Opaque()[i - 1]->depth, list.Opaque()[i]->depth) << "draw " << i;
  }
}

// The distance is measured from the camera, not from the origin, and coarse says whether the low
// detail mesh is expected.
struct DetailCase {
  const char* name;
  MeshShape shape;
  float distance;
  bool coarse;
};

// Found by the test framework through the argument's type, so a failing case is reported by its
// name and not as raw bytes.
void PrintTo(const DetailCase& c, std::ostream* out) {
  *out << c.name;
}

class LowDetail : public SceneFixture, public ::testing::WithParamInterface<DetailCase> {};

TEST_P(LowDetail, RoundShapesFarAwayUseTheirCoarseTwin) {
  const DetailCase& c = GetParam();
  SceneObject& o = world.CreateObject("Limb");
  o.GetTransform().SetPosition({0, 0, c.distance - 30});  // the camera stands at z = -30
  o.GetTransform().SetLocalScale({2, 2, 2});
  auto& r = o.AddComponent<MeshRenderer>();
  r.SetShape(c.shape);
  r.SetSharedMaterial(Colored({1, 1, 1, 1}));
  Build();
  ASSERT_EQ(list.Opaque().size(), 1u);
  // Primitive must hand out the same mesh for a shape each time, because the drawn mesh is
  // compared by address. Holding the pointer also keeps its coarse twin within reach.
  const std::shared_ptr<const Mesh> fine = Mesh::Primitive(c.shape);
  ASSERT_NE(fine->LowDetail(), nullptr);
  // Written with whole numbers: the twin needs fewer than two thirds of the indices. A mesh of 900
  // would need a twin with fewer than 600.
  EXPECT_LT(fine->LowDetail()->indices.size() * 3, fine->indices.size() * 2) << "not much coarser";
  const Mesh* drawn = list.Opaque()[0]->mesh;
  EXPECT_EQ(drawn, c.coarse ? fine->LowDetail() : fine.get());
  // The index range has to be switched together with the mesh. The fine mesh's count would read
  // past the end of the coarse twin's shorter index list.
  EXPECT_EQ(list.Opaque()[0]->range.indexCount, drawn->indices.size())
      << "the range is the drawn mesh's";
}

// The last argument turns each name into the suffix of its test, so names must be unique and use
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Shapes, LowDetail,
                         ::testing::Values(DetailCase{"NearCapsule", MeshShape::Capsule, 20, false},
                                           DetailCase{"FarCapsule", MeshShape::Capsule, 200, true},
                                           DetailCase{"NearSphere", MeshShape::Sphere, 10, false},
                                           DetailCase{"FarSphere", MeshShape::Sphere, 150, true},
                                           DetailCase{"FarCylinder", MeshShape::Cylinder, 200,
                                                      true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneFixture, BoxesHaveNoCoarseTwin) {
  // At 530 units from the camera this is farther than any round shape above that goes coarse, so
  // distance alone does not change a box's mesh.
  Box({0, 0, 500}, Colored({1, 1, 1, 1}));
  Build();
  ASSERT_EQ(list.Opaque().size(), 1u);
  EXPECT_EQ(list.Opaque()[0]->mesh, Mesh::Primitive(MeshShape::Box).get());
}

// ---- batches ----

// One box of a batching case: where it stands, its look, and how it is turned.
struct Piece {
  // Comes first and is the one field without a default, so a case can write {10} for a plain white
  // lit box at z = 10.
  float z;
  MeshShape shape = MeshShape::Box;
  ShaderKind shader = ShaderKind::Lit;
  Color color{1, 1, 1, 1};
  float gloss = 0;
  bool mirrored = false;  // a negative scale on one axis
  const char* texture = "";
};

// The fields are filled by position in the cases below: name, pieces, batching switch, then the
// expected numbers of opaque and shadow batches.
struct BatchCase {
  const char* name;
  std::vector<Piece> pieces;
  bool batching;
  std::size_t opaqueBatches;
  std::size_t shadowBatches;
};

void PrintTo(const BatchCase& c, std::ostream* out) {
  *out << c.name;
}

class Batches : public SceneFixture, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(Batches, DrawsOfOneMeshAndLookShareABatch) {
  const BatchCase& c = GetParam();
  for (const Piece& p : c.pieces) {
    auto material = Colored(p.color, p.shader);
    material->SetFloat("_Glossiness", p.gloss);
    material->SetTexturePath(p.texture);
    MeshRenderer& r = Box({0, 0, p.z}, material);
    r.SetShape(p.shape);
    // A negative scale on one axis reverses the winding of the triangles. Such a draw cannot share
    // a batch with unmirrored ones, since one call uses one winding for all its instances.
    if (p.mirrored) r.GetTransform().SetLocalScale({-1, 1, 1});
  }
  // Set before Build, which forms the batches.
  list.SetBatching(c.batching);
  Build();
  ASSERT_EQ(list.Opaque().size(), c.pieces.size());
  EXPECT_EQ(list.OpaqueBatches().size(), c.opaqueBatches);
  EXPECT_EQ(list.ShadowBatches().size(), c.shadowBatches);
  // Every draw is one instance of the batch of its mesh, look and winding, with its own
  // model and colour; batches come in the order of their nearest draw, near to far inside.
  std::size_t instances = 0;
  float previousFirst = -1e9f;
  for (const DrawBatch& b : list.OpaqueBatches()) {
    ASSERT_GT(b.instanceCount, 0u);
    // Checked before the loop below, which uses this range to index the shared instance array.
    ASSERT_LE(b.firstInstance + b.instanceCount, list.Instances().size());
    EXPECT_GE(b.first->depth, previousFirst) << "batches out of order";
    previousFirst = b.first->depth;
    float previousZ = -1e9f;
    for (std::uint32_t i = b.firstInstance; i < b.firstInstance + b.instanceCount; ++i) {
      const DrawInstance& instance = list.Instances()[i];
      // The fourth column of the model matrix holds the translation. All pieces stand on the
      // camera's axis, so z alone gives their order from near to far.
      const float z = instance.model[3].z;
      EXPECT_GE(z, previousZ) << "instances out of order in batch "
                              << (&b - &list.OpaqueBatches()[0]);
      previousZ = z;
      // The position leads back from the instance to its draw. This works because the pieces of a
      // case all stand at different z.
      const MeshDraw* draw = DrawAt(Vec3(instance.model[3]));
      ASSERT_NE(draw, nullptr);
      // Colour travels with the instance, so it is compared with the instance's own draw. Gloss
      // and shader belong to the batch and are compared with its first draw.
      EXPECT_EQ(instance.color, draw->look.color);
      EXPECT_EQ(draw->mesh, b.mesh);
      EXPECT_EQ(draw->look.gloss, b.first->look.gloss);
      EXPECT_EQ(draw->look.shader, b.first->look.shader);
      // The sign of the determinant reveals the winding: a scale of -1, 1, 1 gives -1, so the
      // batch must be marked as mirrored.
      EXPECT_EQ(glm::determinant(Mat4(instance.model)) < 0, b.mirrored);
    }
    instances += b.instanceCount;
  }
  // Together with the checks on each instance, the total shows that no draw was dropped or counted
  // twice across the batches.
  EXPECT_EQ(instances, c.pieces.size());
}

const Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1};

// Shadow batches split by shape and winding only. LitAndUnlitSplit and GlossSplits therefore give
// two opaque batches but one shadow batch, while ShapesSplit gives two of each. In TexturesSplit
// the red and blue pieces with a.png share a batch and b.png takes the second. With batching off,
// three equal boxes give three of each.
INSTANTIATE_TEST_SUITE_P(
    Cases, Batches,
    ::testing::Values(
        BatchCase{"OneMaterial", {{10}, {30}, {20}, {5}}, true, 1, 1},
        BatchCase{"OnlyColoursDiffer",
                  {{10, MeshShape::Box, ShaderKind::Lit, kRed},
                   {20, MeshShape::Box, ShaderKind::Lit, kBlue},
                   {30}},
                  true,
                  1,
                  1},
        BatchCase{"ShapesSplit",
                  {{10}, {20, MeshShape::Sphere}, {30}, {40, MeshShape::Sphere}},
                  true,
                  2,
                  2},
        BatchCase{
            "LitAndUnlitSplit", {{10}, {20, MeshShape::Box, ShaderKind::Unlit}, {30}}, true, 2, 1},
        BatchCase{"GlossSplits",
                  {{10}, {20, MeshShape::Box, ShaderKind::Lit, kRed, 0.5f}, {30}},
                  true,
                  2,
                  1},
        BatchCase{"TexturesSplit",
                  {{10, MeshShape::Box, ShaderKind::Lit, kRed, 0, false, "a.png"},
                   {20, MeshShape::Box, ShaderKind::Lit, kRed, 0, false, "b.png"},
                   {30, MeshShape::Box, ShaderKind::Lit, kBlue, 0, false, "a.png"}},
                  true,
                  2,
                  1},
        BatchCase{"MirroredSplits",
                  {{10}, {20, MeshShape::Box, ShaderKind::Lit, kRed, 0, true}, {30}},
                  true,
                  2,
                  2},
        BatchCase{"BatchingOff", {{10}, {30}, {20}}, false, 3, 3},
        BatchCase{"Nothing", {}, true, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneFixture, WaterAndGlassKeepTheirOrderOneDrawABatch) {
  auto glass = Colored({1, 1, 1, 0.7f}, ShaderKind::Transparent);
  // These three share a mesh and a material, which would make one batch if they were opaque.
  // Blending depends on order, so each must stay a draw of its own.
  for (float z : {10.0f, 30.0f, 20.0f}) Box({0, 0, z}, glass);
  Box({0, 0, 10}, Colored({1, 1, 1, 0.2f}, ShaderKind::Transparent));  // faint: no shadow
  Box({0, -5, 0}, Colored({0, 0, 1, 1}, ShaderKind::Water));
  Build();
  ASSERT_EQ(list.TransparentBatches().size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    // Batch i has to stand for draw i, so the far to near order of the draws carries over to the
    // batches unchanged.
    EXPECT_EQ(list.TransparentBatches()[i].first, list.Transparent()[i]);
    EXPECT_EQ(list.TransparentBatches()[i].instanceCount, 1u);
  }
  ASSERT_EQ(list.WaterBatches().size(), 1u);
  EXPECT_EQ(list.WaterBatches()[0].first, list.Water()[0]);
  // Water casts no shadow and faint glass lets the light through: three glass boxes remain.
  ASSERT_EQ(list.ShadowBatches().size(), 1u);
  EXPECT_EQ(list.ShadowBatches()[0].instanceCount, 3u);
}

struct ShadowDetailCase {
  const char* name;
  MeshShape shape;
  float scale;
  bool coarse;
};

void PrintTo(const ShadowDetailCase& c, std::ostream* out) {
  *out << c.name;
}

class ShadowDetail : public SceneFixture, public ::testing::WithParamInterface<ShadowDetailCase> {};

// The fixture's shadow volume is 100 units across, so one texel of a 1024 map is about 0.1
// of a unit and a round shape under 1.6 units in radius casts with its coarse twin,
// whatever it shows on screen (it stands near the camera here). A map four times as fine
// sees every case at full detail.
TEST_P(ShadowDetail, SmallRoundCastersUseTheirCoarseTwinInTheShadowMap) {
  const ShadowDetailCase& c = GetParam();
  SceneObject& o = world.CreateObject("Limb");
  o.GetTransform().SetPosition({0, 0, -25});  // 5 units before the camera
  // The scale is the same on all axes, so a round shape stays round and only its size differs
  // between the cases.
  o.GetTransform().SetLocalScale(Vec3(c.scale));
  auto& r = o.AddComponent<MeshRenderer>();
  r.SetShape(c.shape);
  r.SetSharedMaterial(Colored({1, 1, 1, 1}));
  // 100 units over 1024 texels is about 0.098 units a texel, the figure on which the limit for
  // small casters rests.
  list.SetShadowMapSize(1024);
  Build();
  ASSERT_EQ(list.ShadowBatches().size(), 1u);
  const std::shared_ptr<const Mesh> fine = Mesh::Primitive(c.shape);
  ASSERT_EQ(list.Opaque().size(), 1u);
  EXPECT_EQ(list.Opaque()[0]->mesh, fine.get()) << "near the camera the view keeps the fine mesh";
  const DrawBatch& b = list.ShadowBatches()[0];
  // The view and the shadow map choose their detail separately: the same object may be drawn fine
  // on screen and still cast with the coarse twin.
  const Mesh* want = c.coarse ? fine->LowDetail() : fine.get();
  ASSERT_NE(want, nullptr);
  EXPECT_EQ(b.mesh, want);
  EXPECT_EQ(b.range.indexCount, want->indices.size()) << "the range is the drawn mesh's";
  // A texel now covers about 0.024 units, a quarter of the former size, so the radius limit falls
  // from 1.6 to 0.4. The new size needs another Build to reach the shadow batches.
  list.SetShadowMapSize(4096);
  Build();
  ASSERT_EQ(list.ShadowBatches().size(), 1u);
  EXPECT_EQ(list.ShadowBatches()[0].mesh, fine.get());
}

// Small and large casters are both listed, so always choosing the coarse mesh would fail here just
// as never choosing it would.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ShadowDetail,
    ::testing::Values(ShadowDetailCase{"SmallSphere", MeshShape::Sphere, 0.8f, true},
                      ShadowDetailCase{"LargeSphere", MeshShape::Sphere, 3.0f, false},
                      ShadowDetailCase{"SmallCapsule", MeshShape::Capsule, 0.4f, true},
                      ShadowDetailCase{"LargeCylinder", MeshShape::Cylinder, 3.0f, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ql
