/*
 * Fills a world with a showcase scene: sky, fog, sea, a path of platforms, block figures, props,
 * particle effects and an arrow in repeated flight. Small helpers create materials and mesh
 * objects, and BuildBlockFigure assembles a character from a bone table and a list of shapes
 * attached to those bones. The scene is built in one pass; afterwards the arrow's own component
 * moves it every update, using world time, and switches its trail on and off.
 */
#include "engine/render/demo_scene.h"

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_scene.h"
#include "engine/render/segmented_renderer.h"
#include "engine/render/trail_renderer.h"

namespace ql {
namespace {

// Each call returns a new material, so a later colour change affects just the objects that were
// handed this one.
std::shared_ptr<Material> Make(ShaderKind kind, const Color& color) {
  auto m = std::make_shared<Material>(kind);
  m->SetColor("_Color", color);
  return m;
}

// Position, angles and scale are local to the parent; with no parent they are world values. The
// material is shared, not copied, so several blocks can use the same one.
SceneObject& Block(World& world, const std::string& name, MeshShape shape, const Vec3& position, const Vec3& scale,
                   std::shared_ptr<Material> material, SceneObject* parent = nullptr, const Vec3& euler = Vec3(0)) {
  SceneObject& o = world.CreateObject(name, parent);
  o.GetTransform().SetLocalPosition(position);
  o.GetTransform().SetLocalEulerAngles(euler);
  o.GetTransform().SetLocalScale(scale);
  auto& r = o.AddComponent<MeshRenderer>();
  r.SetShape(shape);
  r.SetSharedMaterial(std::move(material));
  return o;
}

// Flies the demo arrow along an arc from the hero to the bots, again and again.
class DemoArrowFlight : public Component {
 public:
  Vec3 from{0}, to{0};
  float period = 1.6f;
  void Update() override {
    // The remainder is taken in double before narrowing to float, so the motion stays smooth when
    // world time grows large. The result is the phase, 0 to 1, within the current period.
    const auto t = static_cast<float>(std::fmod(GetWorld().Time().Time(), static_cast<double>(period)) / period);
    // The flight takes the first 70% of the period and the rest is a pause: with 1.6 seconds, 1.12
    // in the air and 0.48 at the end.
    const float k = std::min(t / 0.7f, 1.0f);
    Vec3 p = glm::mix(from, to, k);
    // The sine adds nothing at either end and 6 units halfway, so a shot between two points at
    // height 13 peaks at 19.
    p.y += std::sin(k * 3.14159f) * 6.0f;
    auto* trail = Get<TrailRenderer>();
    // After landing the arrow is left at its last flight pose, and the trail is switched off once
    // rather than every frame.
    if (k >= 1.0f) {
      if (trail && trail->Emitting()) {
        trail->SetEmitting(false);
      }
      return;
    }
    // A trail that is not emitting marks the start of a new flight. The old points are dropped so
    // that no streak joins the last landing to the new start, and this frame sets the position
    // alone; turning begins with the next update.
    if (trail && !trail->Emitting()) {
      trail->Clear();
      trail->SetEmitting(true);
      GetTransform().SetPosition(p);
      return;
    }
    // Samples the same arc 1% further on, so that the difference from p is the direction of
    // travel. At the start of the demo shot that step is about (-0.03, 0.19, 0.7), a climb of
    // roughly 15 degrees.
    const Vec3 ahead = glm::mix(from, to, std::min(k + 0.01f, 1.0f)) + Vec3(0, std::sin((k + 0.01f) * 3.14159f) * 6.0f, 0);
    GetTransform().SetPositionAndRotation(p, LookRotation(ahead - p));
  }
};

// Entries must list a parent before its children, and their order is also the bone index used by
// the body parts, so inserting a row means renumbering both.
struct BoneSpec {
  const char* name;
  int parent;  // index into the table, -1: the figure's "CharacterAnim"
  Vec3 at;     // T-pose position relative to the figure's feet
};

// The rig's bones, arms hanging.
constexpr std::array<BoneSpec, 17> kBones = {{
    {"mixamorig:Hips", -1, {0, 9.6f, 0}},
    {"mixamorig:Spine", 0, {0, 10.6f, 0}},
    {"mixamorig:Spine1", 1, {0, 12.4f, 0}},
    {"mixamorig:Neck", 2, {0, 14.6f, 0}},
    {"mixamorig:Head", 3, {0, 15.3f, 0}},
    {"mixamorig:LeftArm", 2, {-2.9f, 14.1f, 0}},
    {"mixamorig:LeftForeArm", 5, {-3.1f, 10.9f, 0}},
    {"mixamorig:LeftHand", 6, {-3.2f, 8.1f, 0}},
    {"mixamorig:RightArm", 2, {2.9f, 14.1f, 0}},
    {"mixamorig:RightForeArm", 8, {3.1f, 10.9f, 0}},
    {"mixamorig:RightHand", 9, {3.2f, 8.1f, 0}},
    {"mixamorig:LeftUpLeg", 0, {-1.2f, 9.0f, 0}},
    {"mixamorig:LeftLeg", 11, {-1.25f, 5.0f, 0}},
    {"mixamorig:LeftFoot", 12, {-1.3f, 1.2f, 0}},
    {"mixamorig:RightUpLeg", 0, {1.2f, 9.0f, 0}},
    {"mixamorig:RightLeg", 14, {1.25f, 5.0f, 0}},
    {"mixamorig:RightFoot", 15, {1.3f, 1.2f, 0}},
}};

// The values index the material list given to the renderer in BuildBlockFigure, so the order skin,
// top, bottom must match there.
enum Slot { kSkin = 0, kTop = 1, kBottom = 2 };

}  // namespace

// The position is where the feet stand and facing is a turn about Y in degrees, both relative to
// the parent if there is one. The world creates the objects; the caller gets a reference to the
// figure's root.
SceneObject& BuildBlockFigure(World& world, const FigureLook& look, const Vec3& position, float facing, SceneObject* parent) {
  SceneObject& root = world.CreateObject("Figure", parent);
  root.GetTransform().SetLocalPosition(position);
  root.GetTransform().SetLocalEulerAngles({0, facing, 0});
  SceneObject& anim = world.CreateObject("CharacterAnim", &root);
  SceneObject& body = world.CreateObject("man-swimsuit", &anim);
  auto& renderer = body.AddComponent<SegmentedRenderer>();
  renderer.SetSharedMaterials({Make(ShaderKind::Lit, look.skin), Make(ShaderKind::Lit, look.top), Make(ShaderKind::Lit, look.bottom)});

  std::array<SceneObject*, kBones.size()> bones{};
  for (std::size_t i = 0; i < kBones.size(); ++i) {
    const BoneSpec& b = kBones[i];
    SceneObject* boneParent = b.parent < 0 ? &anim : bones[static_cast<std::size_t>(b.parent)];
    const Vec3 parentAt = b.parent < 0 ? Vec3(0) : kBones[static_cast<std::size_t>(b.parent)].at;
    SceneObject& bone = world.CreateObject(b.name, boneParent);
    // The table holds positions from the feet, while a transform wants an offset from its parent:
    // the left forearm at (-3.1, 10.9, 0) under the arm at (-2.9, 14.1, 0) gets (-0.2, -3.2, 0).
    bone.GetTransform().SetLocalPosition(b.at - parentAt);
    bones[i] = &bone;
    // Bones are added in table order, which lets a part name its bone by its index in kBones.
    renderer.AddBone(bone);
  }
  // Offsets, angles and scale are in the bone's frame, so a shape follows its bone. Limb shapes
  // have a negative y offset because they hang below their joint.
  auto part = [&](int bone, MeshShape shape, const Vec3& offset, const Vec3& scale, int slot, const Vec3& euler = Vec3(0)) {
    BodyPart p;
    p.bone = bone;
    p.shape = shape;
    p.position = offset;
    p.rotation = EulerToQuat(euler);
    p.scale = scale;
    p.slot = slot;
    renderer.AddPart(p);
  };
  part(0, MeshShape::Box, {0, 0.2f, 0}, {4.4f, 2.2f, 2.6f}, kBottom);
  part(1, MeshShape::Box, {0, 0.9f, 0}, {4.0f, 2.2f, 2.4f}, kTop);
  part(2, MeshShape::Box, {0, 1.1f, 0}, {5.0f, 2.6f, 2.8f}, kTop);
  part(3, MeshShape::Cylinder, {0, 0.4f, 0}, {1.3f, 0.5f, 1.3f}, kSkin);
  part(4, MeshShape::Sphere, {0, 1.45f, 0.1f}, {3.3f, 3.5f, 3.3f}, kSkin);
  // Relies on each arm's upper arm, forearm and hand being consecutive rows: 5, 6, 7 on the left
  // and 8, 9, 10 on the right.
  for (int arm : {5, 8}) {
    part(arm, MeshShape::Capsule, {0, -1.55f, 0}, {1.35f, 1.7f, 1.35f}, kTop);
    part(arm + 1, MeshShape::Capsule, {0, -1.35f, 0}, {1.15f, 1.45f, 1.15f}, kSkin);
    part(arm + 2, MeshShape::Sphere, {0, -0.5f, 0}, {1.3f, 1.5f, 1.3f}, kSkin);
  }
  // The same pattern for thigh, shin and foot, from rows 11 and 14; the foot box is pushed 0.5
  // forward so the toes stick out.
  for (int leg : {11, 14}) {
    part(leg, MeshShape::Capsule, {0, -2.0f, 0}, {1.9f, 2.1f, 1.9f}, kBottom);
    part(leg + 1, MeshShape::Capsule, {0, -1.9f, 0}, {1.6f, 1.95f, 1.6f}, kBottom);
    part(leg + 2, MeshShape::Box, {0, -0.6f, 0.5f}, {1.7f, 1.2f, 2.8f}, kSkin);
  }
  return root;
}

// Adds to whatever the world already holds and overwrites its render settings, so it is meant to
// be called once on a fresh world.
void BuildDemoScene(World& world) {
  RenderScene& scene = RenderScene::Of(world);
  RenderSettings& settings = scene.Settings();
  // One colour serves the fog, the lower sky and the camera background, so distant objects fade
  // into the sky without a visible edge.
  const Color horizon{0.78f, 0.89f, 0.97f, 1};
  settings.ambientColor = {0.58f, 0.63f, 0.72f, 1};
  settings.fog = true;
  settings.fogStart = 140;
  settings.fogEnd = 900;
  settings.fogColor = horizon;
  auto sky = std::make_shared<Material>(ShaderKind::Sky);
  sky->SetColor("_TopColor", {0.33f, 0.62f, 0.94f, 1});
  sky->SetColor("_HorizonColor", horizon);
  sky->SetColor("_BottomColor", horizon);
  settings.skyMaterial = sky;

  SceneObject& cameraObject = world.CreateObject("Main Camera");
  cameraObject.SetTag("MainCamera");
  cameraObject.GetTransform().SetPosition({0, 38, -62});
  // Pitched down 17 degrees from a height of 38, the centre of the view meets height 0 about 124
  // units ahead, near z = 62, around the second platform.
  cameraObject.GetTransform().SetEulerAngles({17, 0, 0});
  auto& camera = cameraObject.AddComponent<Camera>();
  camera.SetFieldOfView(46.5f);
  camera.SetClipPlanes(0.5f, 1500);
  camera.SetBackgroundColor(horizon);

  SceneObject& sun = world.CreateObject("Sun");
  sun.GetTransform().SetEulerAngles({52, -38, 0});
  auto& light = sun.AddComponent<DirectionalLight>();
  light.SetIntensity(1.0f);
  light.SetShadowStrength(0.75f);
  light.SetShadowDistance(300);

  // Sea
  auto water = std::make_shared<Material>(ShaderKind::Water);
  water->SetColor("_Color", {0.16f, 0.56f, 0.86f, 1});
  water->SetColor("_FoamColor", {0.62f, 0.88f, 1.0f, 0.55f});
  water->SetFloat("_WaveScale", 16);
  // The sea lies at -7.5, between the platforms' tops at 0 and their undersides at -10, so they
  // appear to stand in it.
  Block(world, "Water", MeshShape::Plane, {0, -7.5f, 300}, {260, 1, 260}, water).Get<MeshRenderer>()->SetCastsShadows(false);

  // Platforms along a winding path
  auto platform1 = Make(ShaderKind::Lit, {1.0f, 0.8f, 0.38f, 1});
  auto platform2 = Make(ShaderKind::Lit, {0.98f, 0.58f, 0.45f, 1});
  auto wall = Make(ShaderKind::Lit, {0.55f, 0.78f, 0.6f, 1});
  const std::array<Vec3, 6> pads = {{{0, 0, 0}, {6, 0, 66}, {-14, 0, 132}, {4, 0, 198}, {24, 0, 262}, {10, 0, 330}}};
  for (std::size_t i = 0; i < pads.size(); ++i) {
    const Vec3 p = pads[i];
    // Lowering the centre by half the 10 unit height puts the walking surface at y = 0, where the
    // figures stand. The first platform spans z -30 to 30 and the second 36 to 96, leaving a gap
    // of 6.
    Block(world, "Platform", MeshShape::Box, p + Vec3(0, -5, 0), {44, 10, 60}, i % 2 ? platform2 : platform1);
    Block(world, "Pillar", MeshShape::Cylinder, p + Vec3(0, -12, 0), {30, 6, 30}, wall);
  }

  // Figures: the hero facing away, bots facing the hero.
  BuildBlockFigure(world, FigureLook{}, {0, 0, 8}, 0);
  const FigureLook red{{1.0f, 0.8f, 0.66f, 1}, {0.92f, 0.26f, 0.24f, 1}, {0.28f, 0.22f, 0.25f, 1}};
  const FigureLook orange{{0.86f, 0.64f, 0.5f, 1}, {1.0f, 0.6f, 0.15f, 1}, {0.3f, 0.3f, 0.38f, 1}};
  BuildBlockFigure(world, red, {-2, 0, 80}, 180);
  BuildBlockFigure(world, orange, {16, 0, 70}, 200);
  BuildBlockFigure(world, red, {-16, 0, 140}, 170);
  BuildBlockFigure(world, orange, {2, 0, 150}, 185);

  // Crates and a glass pane
  auto crate = Make(ShaderKind::Lit, {0.78f, 0.52f, 0.28f, 1});
  crate->SetColor("_AmbinetColor", {0.45f, 0.3f, 0.2f, 1});
  Block(world, "Crate", MeshShape::Box, {-12, 3.5f, 62}, {7, 7, 7}, crate, nullptr, {0, 15, 0});
  // Stacked on the previous crate: its centre is one crate height above 3.5, and the different
  // turn keeps the edges from lining up.
  Block(world, "Crate", MeshShape::Box, {-12, 10.5f, 62}, {7, 7, 7}, crate, nullptr, {0, -10, 0});
  Block(world, "Crate", MeshShape::Box, {-4, 3.5f, 60}, {7, 7, 7}, crate, nullptr, {0, 40, 0});
  Block(world, "Crate", MeshShape::Box, {14, 3.5f, 130}, {7, 7, 7}, crate, nullptr, {0, 25, 0});
  auto glass = Make(ShaderKind::Transparent, {0.7f, 0.9f, 1.0f, 0.28f});
  Block(world, "Glass", MeshShape::Box, {8, 8, 42}, {14, 16, 0.8f}, glass);

  // Effects
  auto effect = [&](const char* name, ParticlePreset preset, const Vec3& at, bool loop) -> ParticleSystem& {
    SceneObject& o = world.CreateObject(name);
    o.GetTransform().SetPosition(at);
    auto& ps = o.AddComponent<ParticleSystem>();
    ps.ApplyPreset(preset);
    if (loop) {
      ps.Settings().looping = true;
      ps.Settings().finishAction = FinishAction::None;
    }
    ps.Play();
    return ps;
  };
  effect("Campfire", ParticlePreset::Fire, {-14, 0, 38}, true);
  Block(world, "Logs", MeshShape::Cylinder, {-14, 0.8f, 38}, {6, 0.8f, 1.6f}, crate, nullptr, {0, 30, 90});
  SceneObject& portal = world.CreateObject("Portal");
  portal.GetTransform().SetPosition({24, 14, 262});
  portal.AddComponent<ParticleSystem>().ApplyPreset(ParticlePreset::Portal);
  portal.Get<ParticleSystem>()->Play();
  effect("Confetti", ParticlePreset::Confetti, {10, 0, 330}, true).Settings().rate = 60;
  effect("Sparks", ParticlePreset::Sparks, {-6, 12, 78}, true);

  // The arrow and its trail
  SceneObject& arrow = world.CreateObject("Arrow");
  auto wood = Make(ShaderKind::Lit, {0.95f, 0.92f, 0.85f, 1});
  // The quarter turn about X lays the cylinder's long axis along the arrow's +Z, the axis
  // LookRotation points along the flight.
  Block(world, "Shaft", MeshShape::Cylinder, {0, 0, 0}, {0.35f, 2.2f, 0.35f}, wood, &arrow, {90, 0, 0});
  Block(world, "Tip", MeshShape::Box, {0, 0, 2.4f}, {0.8f, 0.8f, 1.2f}, Make(ShaderKind::Lit, {0.4f, 0.45f, 0.5f, 1}), &arrow);
  auto& trail = arrow.AddComponent<TrailRenderer>();
  trail.SetWidths(1.0f, 0.0f);
  trail.SetColors({1, 1, 1, 0.85f}, {0.7f, 0.9f, 1.0f, 0});
  trail.SetTime(0.35f);
  auto& flight = arrow.AddComponent<DemoArrowFlight>();
  // From beside the hero at z = 8 to the red bot at (-2, 0, 80), both raised to 13, about chest
  // height on a figure.
  flight.from = {1, 13, 10};
  flight.to = {-2, 13, 80};
}

}  // namespace ql
