/*
 * Plays levels in a simulated game world and checks how zoning, palettes, placeholder props, the
 * hero's look and per-object materials react. The fixture supplies a palette editor with three
 * zonings and three palettes whose values differ by index, so picking a wrong one shows up as a
 * wrong colour, icon or distance. A typical test plays a level, builds scene objects, steps the
 * world so that components run, then reads transforms, materials or stored preferences. The order
 * matters because loading a level's scene clears the world: objects must be made after the level
 * is played, or inside the scene callback. Data held by the editor can be changed beforehand.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_scene.h"
#include "engine/ui/ui_image.h"
#include "game/flow/water.h"
#include "game/progression/nine_slice_bone_holder.h"
#include "game/progression/random_color.h"
#include "game/progression/skin_controller.h"
#include "game/progression/world_based_material.h"
#include "game/progression/zoning_progress_bar.h"
#include "game/progression/zoning_section.h"
#include "game/progression/zr_giant_prop.h"
#include "game/progression/zr_ground.h"
#include "game/progression/zr_medium_prop.h"
#include "game/runtime/development_mode.h"
#include "tests/progression/zoning_world.h"

namespace ql::test {
namespace {

// One row of the level table. `level` counts from 1, `zoning` is an index into the editor's
// zonings, and `progress` is the number of raised steps, 1 to 5. `name` becomes the test's suffix,
// so it must be unique and hold only characters that gtest accepts there.
struct ZoningCase {
  const char* name;
  int level;
  int zoning;
  int progress;
  const char* startIcon;
  const char* endIcon;
};

// ZoningWorld already derives from ::testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class ZoningByLevel : public ZoningWorld, public ::testing::WithParamInterface<ZoningCase> {};

// The bar of the game screen: five steps from a template, two icons.
struct Bar {
  ZoningProgressBar* bar = nullptr;
  ZoningIcon* start = nullptr;
  ZoningIcon* end = nullptr;
};
// Call this after Play, since loading a scene would clear these objects. The returned pointers are
// borrowed from the world and last no longer than its objects.
Bar MakeBar(World& world) {
  auto icon = [&world](const char* name) {
    SceneObject& o = world.CreateObject(name);
    SceneObject& image = world.CreateObject("Icon");
    image.GetTransform().SetParent(&o.GetTransform());
    ZoningIcon& z = o.AddComponent<ZoningIcon>();
    z.m_Icon = &image.AddComponent<UiImage>();
    return &z;
  };
  SceneObject& step = world.CreateObject("Step");
  step.SetActive(false);
  SceneObject& raised = world.CreateObject("Step3D");
  SceneObject& flat = world.CreateObject("StepFlat");
  raised.GetTransform().SetParent(&step.GetTransform());
  flat.GetTransform().SetParent(&step.GetTransform());
  ZoningProgressStep& s = step.AddComponent<ZoningProgressStep>();
  s.m_Step3D = &raised.AddComponent<UiImage>();
  s.m_StepFlat = &flat.AddComponent<UiImage>();
  Bar out;
  out.start = icon("Start");
  out.end = icon("End");
  SceneObject& barObject = world.CreateObject("ZoningProgressBar");
  // The bar stays inactive until its template, container and icons are assigned, because
  // activating it already builds the steps: a test below counts five of them before any frame has
  // run.
  barObject.SetActive(false);
  SceneObject& container = world.CreateObject("Steps");
  container.GetTransform().SetParent(&barObject.GetTransform());
  out.bar = &barObject.AddComponent<ZoningProgressBar>();
  out.bar->m_StepTemplate = &step;
  out.bar->m_ProgressBarContainer = &container;
  out.bar->m_StartIcon = out.start;
  out.bar->m_EndIcon = out.end;
  barObject.SetActive(true);
  return out;
}
// Returns a reference, so the fallback has to be static to outlive the call. "(none)" equals no
// icon name in the fixture, so a missing image or sprite fails as a readable mismatch instead of a
// null dereference.
const std::string& IconOf(const ZoningIcon* icon) {
  static const std::string none = "(none)";
  const UiImage* image = icon->m_Icon.Get();
  return image && image->sprite ? image->sprite->image : none;
}

TEST_P(ZoningByLevel, PicksTheZoningAndShowsTheBarWithItsIcons) {
  const ZoningCase& c = GetParam();
  Play(c.level);
  Bar bar = MakeBar(*world);
  world->Step(0.01f);
  EXPECT_EQ(editor->ZoningIndex(), c.zoning);
  EXPECT_EQ(editor->ZoningProgress(), c.progress);
  EXPECT_EQ(IconOf(bar.start), c.startIcon);
  EXPECT_EQ(IconOf(bar.end), c.endIcon);
  // A fatal assertion, because the loop below indexes five steps and would run past the end of a
  // shorter list.
  ASSERT_EQ(bar.bar->m_Steps.size(), 5u);
  // The first `progress` steps are raised, the last of them pulsing; the rest lie flat.
  world->Step(0.5f);
  // With progress 2, step 0 has raised scale 1, step 1 is caught above 1.05 in its pulse, and
  // steps 2 to 4 have raised scale 0 and flat scale 1. The pulsing step is only compared with a
  // lower bound, since its exact scale depends on the moment sampled.
  for (int i = 0; i < 5; ++i) {
    const ZoningProgressStep* step = bar.bar->m_Steps[static_cast<std::size_t>(i)].Get();
    const float raised = step->m_Step3D->GetTransform().LocalScale().x;
    const float flat = step->m_StepFlat->GetTransform().LocalScale().x;
    if (i + 1 == c.progress) {
      EXPECT_GT(raised, 1.05f) << "step " << i << " pulses";
    } else {
      EXPECT_FLOAT_EQ(raised, i < c.progress ? 1.0f : 0.0f) << "step " << i;
    }
    EXPECT_FLOAT_EQ(flat, i < c.progress ? 0.0f : 1.0f) << "step " << i;
  }
  // The level's zoning colours the sky, the fog and the bots' clothes.
  const ZoningData& zoning = *editor->m_ZoningDatas[static_cast<std::size_t>(c.zoning)];
  const RenderSettings& settings = RenderScene::Of(*world).Settings();
  EXPECT_FLOAT_EQ(settings.fogStart, zoning.m_FogDistanceMin);
  EXPECT_FLOAT_EQ(settings.fogEnd, zoning.m_FogDistanceMax);
  const Camera* camera = Camera::Main(*world);
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->Clear(), CameraClear::SolidColor);
  EXPECT_EQ(camera->BackgroundColor(), zoning.m_SkyColor);
  EXPECT_EQ(top->GetColor("_Color"), zoning.m_ClothTopColor);
  EXPECT_EQ(bottom->GetColor("_Color"), zoning.m_ClothBottomColor);
}

// Zonings last five levels and loop after three: the index is ((level - 1) / 5) % 3, so level 15
// gives 14 / 5 = 2 and level 16 gives 3 % 3 = 0. Progress is (level - 1) % 5, with 0 shown as a
// full bar of 5. A partial bar runs from the current icon to the next; a full one runs from the
// previous icon to the current, which is why level 6 shows z0 to z1 although its zoning is already
// 1.
INSTANTIATE_TEST_SUITE_P(
    Levels, ZoningByLevel,
    ::testing::Values(ZoningCase{"Level1FullBarFromTheLastZoning", 1, 0, 5, "z2", "z0"},
                      ZoningCase{"Level3", 3, 0, 2, "z0", "z1"},
                      ZoningCase{"Level6FullBarIntoZoning1", 6, 1, 5, "z0", "z1"},
                      ZoningCase{"Level7OneStepTowardZoning2", 7, 1, 1, "z1", "z2"},
                      ZoningCase{"Level15LastZoningWrapsNext", 15, 2, 4, "z2", "z0"},
                      ZoningCase{"Level16BackToZoning0", 16, 0, 5, "z2", "z0"}),
    [](const auto& info) { return std::string(info.param.name); });

// The bar is enabled while the scene loads, when the controller still reads level 1 (a full
// bar, its last step pulsing); its first frame sees the real level, and the pulse of the step
// it showed first must stop there.
TEST_F(ZoningWorld, ABarBuiltBeforeTheLevelIsKnownPulsesOnlyTheLevelsStep) {
  Bar bar = MakeBar(*world);
  ASSERT_EQ(bar.bar->m_Steps.size(), 5u);
  // The level number is set directly because Play would load the scene and clear the bar just
  // built.
  controller->SetCurrentLevelNumber(3);
  world->Step(0.01f);
  world->Step(0.5f);
  for (int i = 0; i < 5; ++i) {
    const ZoningProgressStep* step = bar.bar->m_Steps[static_cast<std::size_t>(i)].Get();
    const float raised = step->m_Step3D->GetTransform().LocalScale().x;
    // Level 3 has two raised steps, so index 1 pulses. Index 4 is the one that pulsed for level 1;
    // it must now read exactly 0, which a pulse still writing its scale would prevent.
    if (i == 1) {
      EXPECT_GT(raised, 1.05f) << "level 3's step pulses";
    } else {
      EXPECT_FLOAT_EQ(raised, i < 2 ? 1.0f : 0.0f) << "step " << i << " stands still";
    }
  }
  EXPECT_EQ(IconOf(bar.start), "z0");
  EXPECT_EQ(IconOf(bar.end), "z1");
}

TEST_F(ZoningWorld, AForcedZoningIndexHoldsWhateverTheLevel) {
  editor->m_ZoningIndex = 2;
  // By level alone these would give zonings 0, 1, 2 and 1, so three of the four show the forced
  // index overriding the computed one.
  for (int level : {1, 6, 12, 40}) {
    Play(level);
    EXPECT_EQ(editor->ZoningIndex(), 2) << "level " << level;
    EXPECT_EQ(top->GetColor("_Color"), editor->m_ZoningDatas[2]->m_ClothTopColor);
  }
}

TEST_F(ZoningWorld, TheSkyMaterialWinsOverTheSkyColour) {
  auto sky = std::make_shared<Material>(ShaderKind::Sky);
  // Set before Play, which applies the zoning to the camera and the render settings. Level 1 uses
  // zoning 0, the only one given a sky material here.
  editor->m_ZoningDatas[0]->m_Skybox = sky;
  Play(1);
  EXPECT_EQ(Camera::Main(*world)->Clear(), CameraClear::Sky);
  EXPECT_EQ(RenderScene::Of(*world).Settings().skyMaterial, sky);
}

TEST_F(ZoningWorld, PaletteSwitchesAtLevel6OnAFreshInstallAndKeepsItOnReplay) {
  for (int level = 1; level <= 5; ++level) {
    Play(level);
    // The helper returns -1 for a missing key, so 0 means that the first palette was really
    // written.
    EXPECT_EQ(StoredPalette(), 0) << "level " << level;
  }
  Play(6);
  EXPECT_EQ(editor->currentPaletteIndex, 1);
  EXPECT_EQ(StoredPalette(), 1);
  EXPECT_EQ(StoredChange(), 6);
  EXPECT_EQ(editor->CurrentPaletteObject()->name, "Palette1");
  // Reopening replaces the world and the editor but keeps the preferences folder. Only the stored
  // change level can now tell that level 6 has had its switch; without it the replay would move on
  // to palette 2.
  Open();  // the player comes back the next day and replays level 6
  Play(6);
  EXPECT_EQ(StoredPalette(), 1);
  EXPECT_EQ(StoredChange(), 6);
  Play(11);
  EXPECT_EQ(StoredPalette(), 2);
  Play(16);
  EXPECT_EQ(StoredPalette(), 0) << "three palettes loop";
}

TEST_F(ZoningWorld, AJumpFromLevel3To40AdvancesThePaletteOneStep) {
  Play(3);
  Play(40);
  EXPECT_EQ(StoredPalette(), 1);
  // The level stored is the one actually played, not 36, where its group of five begins.
  EXPECT_EQ(StoredChange(), 40);
}

TEST_F(ZoningWorld, AnOverridePaletteIsUsedAndNothingIsStored) {
  auto special = std::make_shared<PaletteObject>();
  editor->overridePalette = special;
  Play(11);
  EXPECT_EQ(editor->CurrentPaletteObject(), special.get());
  // -1 is the helper's answer for a missing key, so not even a first palette was written.
  EXPECT_EQ(StoredPalette(), -1);
}

TEST_F(ZoningWorld, WithoutZoningsThePaletteColoursTheSharedMaterials) {
  editor->m_ZoningDatas.clear();
  // Capturing has to begin before Play, since the error is logged while the level is set up. The
  // missing zonings don't stop the palette: level 6 still selects palette 1, whose red of 0.2
  // reaches the shared deck material.
  LogCapture log;
  Play(6);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Zoning Data not found in paletteEditor"));
  EXPECT_EQ(deck->GetColor("_Color"), editor->paletteObjects[1]->platform1Color);
  EXPECT_EQ(editor->CurrentZoningData(), nullptr);
}

// Placeholders of a section: a template of the zoning replaces them, or they stay. The
// templates are made after the level is built (loading the scene clears the world).
struct ReplacerWorld : ZoningWorld {
  // Call after Play. Only zoning 0's medium list is filled, so the other kinds of placeholder
  // still find an empty list. The template itself is found by FindAll too, so one replacement
  // makes a count of two.
  SceneObject* MakeProp() {
    SceneObject* prop = &world->CreateObject("Cactus");
    prop->AddComponent<ZoningSection>();  // marks the template and its copies
    editor->m_ZoningDatas[0]->m_MediumProps = {Ref<SceneObject>(prop)};
    return prop;
  }
  // Position and scale are set before the component is added, so the replacer can't see the
  // placeholder at default values.
  template <class Kind>
  SceneObject& Placeholder(const char* name, Vec3 at, Vec3 scale = Vec3(1)) {
    SceneObject& o = world->CreateObject(name);
    o.GetTransform().SetPosition(at);
    o.GetTransform().SetLocalScale(scale);
    o.AddComponent<Kind>();
    return o;
  }
};

TEST_F(ReplacerWorld, APropOfTheZoningTakesThePlaceholdersPlace) {
  Play(1);
  SceneObject* prop = MakeProp();
  SceneObject& placeholder = Placeholder<ZR_MediumProp>("Medium", Vec3(3, 4, 5));
  world->Step(0.01f);
  EXPECT_FALSE(placeholder.ActiveSelf());
  const std::vector<ZoningSection*> marked = world->FindAll<ZoningSection>();
  ASSERT_EQ(marked.size(), 2u) << "the template and one copy";
  // Picks whichever object isn't the template, so the test doesn't depend on the order FindAll
  // returns.
  const SceneObject& copy =
      &marked[0]->Object() == prop ? marked[1]->Object() : marked[0]->Object();
  EXPECT_EQ(copy.GetTransform().Position(), Vec3(3, 4, 5));
  // The copy must stand outside the placeholder: as its child it would be hidden along with it.
  EXPECT_EQ(copy.GetTransform().Parent(), nullptr);
}

TEST_F(ReplacerWorld, AnEmptyPropListKeepsThePlaceholder) {
  Play(1);
  // A medium prop is available while the placeholder is of the ground kind, so this also shows
  // that one kind doesn't borrow from another's list. The single marked object left is the
  // template.
  MakeProp();
  SceneObject& placeholder = Placeholder<ZR_Ground>("Ground", Vec3(0));
  world->Step(0.01f);
  EXPECT_TRUE(placeholder.ActiveSelf());
  EXPECT_EQ(world->FindAll<ZoningSection>().size(), 1u);
}

TEST_F(ReplacerWorld, WithoutZoningThePlaceholderStaysAndTheErrorNamesIt) {
  LogCapture log;
  // Giving the zoning a usable prop rules out an empty list as the reason the placeholder stays.
  MakeProp();
  SceneObject& placeholder = Placeholder<ZR_MediumProp>("Medium-7", Vec3(0));
  world->Step(0.01f);  // no level built: zoning was never enabled
  EXPECT_TRUE(placeholder.ActiveSelf());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Zoning not enabled in paletteEditor"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Zoning error on Medium-7"));
}

TEST_F(ReplacerWorld, AStretchableGroundPieceTakesThePlaceholdersSize) {
  Play(1);
  SceneObject& slab = world->CreateObject("Slab");
  SceneObject& corner = world->CreateObject("Corner");
  corner.GetTransform().SetParent(&slab.GetTransform());
  corner.AddComponent<NineSliceBoneScaler>();
  slab.AddComponent<NineSliceBoneHolder>();
  editor->m_ZoningDatas[0]->m_GroundProps = {Ref<SceneObject>(&slab)};
  Placeholder<ZR_Ground>("Ground", Vec3(0), Vec3(4, 1, 2));
  world->Step(0.01f);
  NineSliceBoneHolder* copy = nullptr;
  for (NineSliceBoneHolder* h : world->FindAll<NineSliceBoneHolder>())
    if (&h->Object() != &slab) copy = h;
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Scale(), Vec3(4, 1, 2));
  // The corner is scaled by the inverse of the holder's size, 1 / 4 = 0.25 in x and 1 / 2 = 0.5 in
  // z, so that multiplied by the holder's scale it comes back to 1 and isn't stretched.
  const Vec3 cornerScale = copy->GetTransform().Child(0)->LocalScale();
  EXPECT_NEAR(cornerScale.x, 0.25f, 1e-6f);
  EXPECT_NEAR(cornerScale.z, 0.5f, 1e-6f);
}

TEST_F(ReplacerWorld, AGiantPropStandsAtTheLevelsSeaLevelWhateverThePlaceholdersHeight) {
  // The level's water comes from the controller's template, as in the game scene.
  SetGameScene([this](World& w) {
    // Made inside the scene callback because loading clears the world, so a template created
    // before Play would be gone when the controller needs it.
    SceneObject& sea = w.CreateObject("Sea");
    sea.AddComponent<Water>();
    controller->m_WaterTemplate = &sea;
  });
  Play(1);
  const Water* water = controller->GetWater();
  ASSERT_NE(water, nullptr);
  const float seaLevel = water->GetTransform().Position().y;
  SceneObject& island = world->CreateObject("Island");
  island.AddComponent<ZoningSection>();
  editor->m_ZoningDatas[0]->m_GiantProps = {Ref<SceneObject>(&island)};
  // Placed 40 above the water so that a copy keeping the placeholder's height would fail; x and z
  // must carry over unchanged.
  Placeholder<ZR_GiantProp>("Giant", Vec3(30, seaLevel + 40, 200));
  world->Step(0.01f);
  const SceneObject* copy = nullptr;
  for (ZoningSection* marked : world->FindAll<ZoningSection>())
    if (&marked->Object() != &island) copy = &marked->Object();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetTransform().Position(), Vec3(30, seaLevel, 200));
}

struct SkinCase {
  const char* name;
  int stored;  // -1: never stored
  bool development;
  bool shown;
};
class SkinByDebugSwitch : public ZoningWorld, public ::testing::WithParamInterface<SkinCase> {};

TEST_P(SkinByDebugSwitch, TheHerosLookFollowsThePlayerSwitchHiddenPartsIncluded) {
  const SkinCase& c = GetParam();
  if (c.stored >= 0) Prefs().SetInt(GameConstants::PREF_DEBUG_TOGGLE_PLAYER, c.stored);
  if (c.development) world->AddService(std::make_unique<DevelopmentMode>());
  SceneObject& hero = world->CreateObject("Hero");
  // The hero is assembled while inactive, so the controller first wakes with the bow and quiver
  // already below it.
  hero.SetActive(false);
  std::vector<MeshRenderer*> renderers{&hero.AddComponent<MeshRenderer>()};
  SceneObject& bow = world->CreateObject("Bow", &hero);
  renderers.push_back(&bow.AddComponent<MeshRenderer>());
  SceneObject& quiver = world->CreateObject("Quiver", &bow);
  quiver.SetActive(false);  // shown later by the game: must follow the switch too
  renderers.push_back(&quiver.AddComponent<MeshRenderer>());
  hero.AddComponent<SkinController>();
  hero.SetActive(true);
  world->Step(0.01f);
  // Checks each renderer's own enabled flag, which can be read even on the quiver, whose object is
  // still inactive.
  for (const MeshRenderer* renderer : renderers)
    EXPECT_EQ(renderer->Enabled(), c.shown) << renderer->Object().Name();
}

// In development only a stored 1 or no stored value shows the hero; 0 and 2 both hide it. Without
// the DevelopmentMode service the stored switch is ignored, so a leftover 0 can't hide the hero
// from a player.
INSTANTIATE_TEST_SUITE_P(Switch, SkinByDebugSwitch,
                         ::testing::Values(SkinCase{"NeverSet", -1, true, true},
                                           SkinCase{"On", 1, true, true},
                                           SkinCase{"Off", 0, true, false},
                                           SkinCase{"AnyOtherValue", 2, true, false},
                                           SkinCase{"OffInAPlayersBuild", 0, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZoningWorld, RandomColorGivesEachDirectChildItsOwnOpaqueColourAndLeavesTheSharedMaterial) {
  auto flag = std::make_shared<Material>();
  flag->SetColor("_MainColor", Color(0.5f, 0.5f, 0.5f, 1));
  SceneObject& row = world->CreateObject("Flags");
  std::vector<MeshRenderer*> flags;
  for (int i = 0; i < 4; ++i) {
    MeshRenderer& r = world->CreateObject("Flag", &row).AddComponent<MeshRenderer>();
    r.SetSharedMaterial(flag);
    flags.push_back(&r);
  }
  // Hung under the first flag, making it a grandchild of the row: a search through all descendants
  // would colour it too.
  SceneObject& pole = world->CreateObject("Pole", &row.GetTransform().Child(0)->Object());
  MeshRenderer& below = pole.AddComponent<MeshRenderer>();  // not a direct child
  world->CreateObject("Empty", &row);                       // no renderer: skipped
  row.AddComponent<RandomColor>();
  world->Step(0.01f);
  std::set<std::vector<float>> seen;
  for (const MeshRenderer* r : flags) {
    // The colour must live in the renderer's own overrides. All four flags share one material, so
    // writing there would give them one common colour.
    ASSERT_TRUE(r->Overrides().HasColor("_MainColor"));
    const Color main = r->Overrides().GetColor("_MainColor");
    EXPECT_EQ(r->Overrides().GetColor("_AmbinetColor"), main);
    EXPECT_EQ(main.a, 1);
    for (float c : {main.r, main.g, main.b}) {
      EXPECT_GE(c, 0);
      EXPECT_LE(c, 1);
    }
    seen.insert({main.r, main.g, main.b});
  }
  // Equal triples collapse into one entry of the set, so a size of four means that no two flags
  // match.
  EXPECT_EQ(seen.size(), flags.size()) << "each child draws its own colour";
  EXPECT_FALSE(below.Overrides().HasColor("_MainColor"));
  EXPECT_EQ(flag->GetColor("_MainColor"), Color(0.5f, 0.5f, 0.5f, 1))
      << "the shared material keeps its own";
}

TEST_F(ZoningWorld, AWorldBasedMaterialTakesTheMaterialOfTheCurrentWorldOnly) {
  auto sand = std::make_shared<Material>();
  auto snow = std::make_shared<Material>();
  auto own = std::make_shared<Material>();
  // Builds a deck in the current world, inactive until its material and map are in place. Call it
  // again after each Play, and don't use an earlier renderer past that point, since loading the
  // next scene clears it.
  auto make = [&] {
    SceneObject& o = world->CreateObject("Deck");
    o.SetActive(false);
    MeshRenderer& renderer = o.AddComponent<MeshRenderer>();
    renderer.SetSharedMaterial(own);
    // The pairs form a list, not a map, so a world may appear twice. Level 6 is in World1, listed
    // with sand and then snow, and snow is expected.
    o.AddComponent<WorldBasedMaterial>().worldToMaterials = {
        {"World0", sand}, {"World1", sand}, {"World1", snow}};
    o.SetActive(true);
    return &renderer;
  };
  Play(6);  // World1: the later pair for a world wins
  MeshRenderer* inWorld1 = make();
  world->Step(0.01f);
  EXPECT_EQ(inWorld1->SharedMaterial(), snow.get());
  Play(11);  // World2 is not mapped: the deck keeps its own
  MeshRenderer* inWorld2 = make();
  world->Step(0.01f);
  EXPECT_EQ(inWorld2->SharedMaterial(), own.get());
}

}  // namespace
}  // namespace ql::test
