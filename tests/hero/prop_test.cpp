// Breakable props as an arrow meets them: every tag with and without the component it
// promises (a prop breaks once, even under two arrows in one frame, and the player feels
// only a break that happened); what each break plays, announces and leaves behind; what a
// blast reaches; glass holding bots; stacked crates; balanced props and their stacks.
#include <gtest/gtest.h>

#include "game/hero/balancing_prop.h"
#include "game/hero/crate.h"
#include "game/hero/destructible.h"
#include "game/hero/explosive.h"
#include "game/hero/prop_tags.h"
#include "tests/hero/arrow_world.h"

namespace ql::test {
namespace {

// Adds breakable props to the arrow world. Sounds and effects are registered under their enum
// names, so a test can look for "CrateBreak" or "CrateBreakSmoke" in what was recorded, and each
// prop breaks into a template whose name Copies can count.
struct PropWorld : ArrowWorld {
  void SetUp() override {
    // The base set-up has to come first: both managers are fetched right after it and dereferenced
    // without a null check.
    ArrowWorld::SetUp();
    const SoundBank bank = DefaultSoundBank();
    SoundManager& sounds = *SoundManager::Instance();
    for (Audios a : {Audios::CrateBreak, Audios::GlassBreak, Audios::ChainBreak})
      sounds.m_Audios[static_cast<std::size_t>(a)] = bank.Clip(EnumName(a));
    ParticleManager& effects = *ParticleManager::Instance();
    for (Particles p : {Particles::CrateBreakSmoke, Particles::ArrowHitBalancingProp,
                        Particles::AngryBotParticle})
      effects.m_Particles[static_cast<std::size_t>(p)] = &EffectTemplate(EnumName(p));
  }

  // A broken template of `pieces` loose boxes, each with a body.
  SceneObject& BrokenTemplate(const std::string& name, int pieces) {
    SceneObject& root = world->CreateTemplateObject(name);
    for (int i = 0; i < pieces; ++i) {
      SceneObject& piece = world->CreateTemplateObject("Piece", &root);
      // The pieces are 0.3 high and 0.3 apart, so they stand on one another without overlapping
      // when a copy appears.
      piece.GetTransform().SetLocalPosition({0, 0.3f * static_cast<float>(i), 0});
      piece.AddComponent<BoxCollider>().SetSize({0.3f, 0.3f, 0.3f});
      piece.AddComponent<RigidBody>().SetMass(1);
    }
    return root;
  }
  int Copies(const std::string& name) const {
    int n = 0;
    // Only root objects with the exact name count, and one already marked destroyed but still
    // listed is skipped. The template itself must not be among the roots, or every expected count
    // would be one too high.
    for (SceneObject* root : world->Roots())
      if (root->Name() == name && !root->IsDestroyed()) ++n;
    return n;
  }
  // A 4-unit prop of the tag, with its component (and broken copy) or without.
  SceneObject& Prop(const std::string& tag, bool withComponent, const Vec3& at = {0, 10, 0}) {
    SceneObject& prop = Box("Prop", tag, at, {4, 4, 4});
    // The bare variant keeps the same box and tag, so an arrow meets it just as it meets the
    // complete prop and only the component differs.
    if (!withComponent) return prop;
    if (tag == "Crate") prop.AddComponent<Crate>().crateAssembled = &BrokenTemplate("Planks", 6);
    if (tag == "Destructible")
      prop.AddComponent<Destructible>().assembledObject = &BrokenTemplate("Shards", 9);
    if (tag == "Explosive") {
      Explosive& e = prop.AddComponent<Explosive>();
      e.impactRange = 40;
      e.particleOnExplosion = &BrokenTemplate("Blast", 3);
    }
    if (tag == "BalancingProp")
      prop.AddComponent<BalancingProp>().brokenProp = &BrokenTemplate("PropPieces", 2);
    return prop;
  }
};

// ---- every tag, with and without its component ----

struct TagCase {
  const char* tag;
  bool withComponent;
  const char* event;  // raised once by a break, or ""
  HapticKind feel;    // felt once for a break
  bool feels;         // whether a break of this prop is felt at all
};
// Each tag appears twice in the table, so the tag alone would give two tests the same name; the
// suffix keeps them distinct.
std::string TagCaseName(const testing::TestParamInfo<TagCase>& info) {
  return std::string(info.param.tag) + (info.param.withComponent ? "WithComponent" : "WithoutComponent");
}

struct PropTag : PropWorld, testing::WithParamInterface<TagCase> {};

TEST_P(PropTag, TwoArrowsInOneFrameBreakItOnceAndOnlyABreakIsFelt) {
  const TagCase& c = GetParam();
  SceneObject& prop = Prop(c.tag, c.withComponent);
  // Taken before the arrows fly, because a break destroys the prop and leaves the plain reference
  // dangling. The Ref turns empty instead and can still be asked.
  const Ref<SceneObject> propRef(prop);
  EXPECT_EQ(PropTagProblems(prop).size(), c.withComponent ? 0u : 1u) << "the data check sees it";
  // Both arrows are fired with no step between them and fly side by side. At x = -0.5 and 0.5 they
  // both meet the prop's front, which spans -2 to 2, so the second hit comes in the frame of the
  // first.
  Fire(Arrow::Type::Default, {-0.5f, 10, -80}, {-0.5f, 10, 0});
  Fire(Arrow::Type::Default, {0.5f, 10, -80}, {0.5f, 10, 0});
  Steps(20);
  const int breaks = c.withComponent ? 1 : 0;
  EXPECT_EQ(propRef.IsEmpty(), c.withComponent) << "removed only when it broke";
  // For a balanced prop the event is an empty string and there is nothing to count, so the
  // expected number stands in and the next check says nothing about it.
  const int raised = *c.event ? Count(c.event) : breaks;  // balanced props raise nothing
  EXPECT_EQ(raised, breaks);
  EXPECT_EQ(HapticCount(c.feel), c.feels ? breaks : 0);
  // The total over all kinds of haptics catches an extra one of another kind, which the count for
  // this kind alone would miss.
  EXPECT_EQ(haptics.size(), c.feels ? static_cast<std::size_t>(breaks) : 0u) << "nothing else felt";
  EXPECT_EQ(sounds.empty(), !c.withComponent) << "a sound only for a break";
  const bool slowed = c.withComponent && std::string(c.tag) == "Explosive";
  EXPECT_EQ(TimeScale() < 1, slowed) << "slow motion only for a blast";
}

// The balanced props have feels set to false, so for them the listed haptic is one that must not
// occur, even when the prop breaks.
INSTANTIATE_TEST_SUITE_P(
    Tags, PropTag,
    testing::Values(
        TagCase{"Crate", true, Events::OnCrateDestroyed, HapticKind::MediumImpact, true},
        TagCase{"Crate", false, Events::OnCrateDestroyed, HapticKind::MediumImpact, true},
        TagCase{"Destructible", true, Events::OnDestructibleDestroyed, HapticKind::MediumImpact, true},
        TagCase{"Destructible", false, Events::OnDestructibleDestroyed, HapticKind::MediumImpact, true},
        TagCase{"Explosive", true, Events::OnExplosiveExploded, HapticKind::HeavyImpact, true},
        TagCase{"Explosive", false, Events::OnExplosiveExploded, HapticKind::HeavyImpact, true},
        TagCase{"BalancingProp", true, "", HapticKind::LightImpact, false},
        TagCase{"BalancingProp", false, "", HapticKind::LightImpact, false}),
    TagCaseName);

TEST_F(PropWorld, TheDataCheckFindsTheComponentOnAnAncestorAndNamesTheObjectWithout) {
  SceneObject& crate = Prop("Crate", true);
  SceneObject& lid = Box("Lid", "Crate", {0, 12, 0}, {4, 1, 4});
  // The lid has the Crate tag but no Crate component of its own. Its parent has one, and that
  // satisfies the check.
  lid.GetTransform().SetParent(&crate.GetTransform());
  EXPECT_TRUE(PropTagProblems(crate).empty());
  SceneObject& barrel = Prop("Crate", false);
  SceneObject& cap = Box("Cap", "Explosive", {0, 12, 0}, {1, 1, 1});
  cap.GetTransform().SetParent(&barrel.GetTransform());
  const std::vector<std::string> problems = PropTagProblems(barrel);
  // Here neither the parent nor the cap has a component: the first problem is the root's, the
  // second the child's, which is named by its path from the root.
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_NE(problems[1].find("\"Prop/Cap\" is tagged \"Explosive\""), std::string::npos) << problems[1];
}

// ---- what each break plays, announces and leaves ----

struct BreakCase {
  const char* tag;
  const char* event;
  const char* sound;   // "" when the arrow's own sound is all there is
  const char* effect;  // an effect of the particle manager, or ""
  const char* copy;    // the broken copy's name
  int thrownPieces;    // pieces with a push (all of them for glass)
  float piecesGoneAfter;  // 0: they stay
};
std::string BreakCaseName(const testing::TestParamInfo<BreakCase>& info) {
  return info.param.tag;
}

struct PropBreak : PropWorld, testing::WithParamInterface<BreakCase> {};

TEST_P(PropBreak, PlaysAnnouncesAndLeavesItsPiecesExactlyOnce) {
  const BreakCase& c = GetParam();
  Prop(c.tag, true);
  Fire(Arrow::Type::Default, {0, 10, -80}, {0, 10, 0});
  Steps(20);
  EXPECT_EQ(Count(c.event), 1);
  // The count must be exactly one, so a break that played its sound twice would fail just as a
  // silent one would.
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), c.sound), 1);
  int effectCount = 0;
  for (const Effect& e : effects) effectCount += e.name == c.effect ? 1 : 0;
  // Props without an effect of the particle manager have an empty name in the table and must leave
  // no recorded effect under it.
  EXPECT_EQ(effectCount, *c.effect ? 1 : 0);
  EXPECT_EQ(Copies(c.copy), 1);
  if (c.piecesGoneAfter > 0) {
    // The wait is in game time, not in frames, which matters for the explosive because its blast
    // slows the clock.
    GameSeconds(c.piecesGoneAfter + 0.1f);
    EXPECT_EQ(Copies(c.copy), 0) << "pieces removed";
  } else {
    GameSeconds(12);
    EXPECT_EQ(Copies(c.copy), 1) << "pieces stay";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Props, PropBreak,
    testing::Values(
        BreakCase{"Crate", Events::OnCrateDestroyed, "CrateBreak", "CrateBreakSmoke", "Planks", 0, 0},
        BreakCase{"Destructible", Events::OnDestructibleDestroyed, "GlassBreak", "", "Shards", 9,
                  Destructible::kShardSeconds},
        BreakCase{"Explosive", Events::OnExplosiveExploded, "Explosion", "", "Blast", 3,
                  Explosive::kDebrisSeconds}),
    BreakCaseName);

TEST_F(PropWorld, GlassShardsAreThrownUpAndForward) {
  Prop("Destructible", true);
  Fire(Arrow::Type::Default, {0, 10, -80}, {0, 10, 0});
  Steps(20);
  // Looks up the copy left by the break. The assertion stops the test if there is none, since the
  // loop dereferences it.
  SceneObject* shards = world->FindByName("Shards");
  ASSERT_NE(shards, nullptr);
  for (Transform* piece : shards->GetTransform().Children()) {
    const Vec3 v = piece->Object().Get<RigidBody>()->Velocity();
    EXPECT_GE(v.z, 0);
    // Sideways speed is limited relative to the larger of the upward and forward speeds: with 10
    // up and 5 forward the limit is 0.2 * 10 * 4 + 1 = 9. The added 1 leaves room when both are
    // near zero.
    EXPECT_LE(std::abs(v.x), 0.2f * std::max(v.y, v.z) * 4 + 1);
  }
}

// ---- blasts ----

TEST_F(PropWorld, ABlastBreaksThePropsWithinItsReachAndSetsOffABarrelAMomentLater) {
  // The distances decide the outcome: the near crate is 20 away, the next barrel 25 and the far
  // crate 35. The far crate also stays out of the second blast, as it is about 43 from that
  // barrel.
  SceneObject& barrel = Prop("Explosive", true, {0, 10, 0});  // reach 40: breaks within 30
  const Ref<SceneObject> nearCrate(Prop("Crate", true, {20, 10, 0}));
  const Ref<SceneObject> farCrate(Prop("Crate", true, {0, 10, 35}));
  const Ref<SceneObject> nextBarrel(Prop("Explosive", true, {-25, 10, 0}));
  Steps(1);
  // Called directly, so no arrow takes part and the blast alone accounts for whatever breaks.
  barrel.Get<Explosive>()->HandleExplosion();
  Steps(1);
  EXPECT_FALSE(nearCrate);
  EXPECT_TRUE(farCrate);
  EXPECT_TRUE(nextBarrel) << "not in the same frame";
  GameSeconds(Explosive::kChainDelay + 0.05f);
  EXPECT_FALSE(nextBarrel);
  // One event from the first barrel and one from the barrel it set off, each announced once.
  EXPECT_EQ(Count(Events::OnExplosiveExploded), 2);
  EXPECT_TRUE(farCrate) << "out of both blasts' reach";
  EXPECT_EQ(Count(Events::OnCrateDestroyed), 1);
}

// ---- crates that stand on crates ----

TEST_F(PropWorld, ACrateWhoseSupportBreaksFalls) {
  // The deck's top is at y = 0. With crates 4 units high, the lower one rests at a centre of 2 and
  // the upper one at 6.
  Box("Deck", "Surface", {0, -1, 0}, {40, 2, 40});
  auto crate = [&](float y) -> SceneObject& {
    SceneObject& c = Prop("Crate", true, {0, y, 0});
    c.AddComponent<RigidBody>().SetMass(40);
    return c;
  };
  SceneObject& lower = crate(2);
  SceneObject& upper = crate(6);
  // By now the upper crate has come to rest, so it has to be woken when its support disappears, or
  // it would hang in the air.
  GameSeconds(4);  // settled, asleep
  const float restingY = upper.GetTransform().Position().y;
  EXPECT_NEAR(restingY, 6, 0.3f);
  lower.Get<Crate>()->HandleDestroy();
  GameSeconds(1.5f);
  // A full fall takes the centre from 6 to 2, that is 4 units. Asking for more than 3 leaves one
  // unit for the lower crate's planks, which may lie beneath.
  EXPECT_LT(upper.GetTransform().Position().y, restingY - 3) << "it fell onto the deck";
}

// ---- glass and walking bots ----

TEST_F(PropWorld, APaneTellsEachBotOnceAndReleasesThemAllWhenItBreaks) {
  SceneObject& pane = Prop("Destructible", true, {0, 10, 0});
  auto walker = [&](float x) -> Bot& {
    SceneObject& root = world->CreateObject("Bot");
    Bot& bot = root.AddComponent<Bot>();
    // The collider sits on a tagged child while the Bot component is on the root, so the pane has
    // to find the bot through the part that touched it.
    SceneObject& part = world->CreateObject("mixamorig:Hips", &root);
    part.SetTag("Puppet");
    part.GetTransform().SetPosition({x, 10, -4});
    part.AddComponent<SphereCollider>().SetRadius(1);
    RigidBody& body = part.AddComponent<RigidBody>();
    // Without gravity the part flies straight at the pane. Its front starts at z = -3 and the
    // pane's face is at z = -2, so at speed 20 it arrives after about 0.05 seconds.
    body.SetUseGravity(false);
    body.SetVelocity({0, 0, 20});
    return bot;
  };
  Bot& a = walker(-1);
  Bot& b = walker(1);
  int told = 0;
  Steps(20);
  told += a.GetHasHitBlockingDestructible() ? 1 : 0;
  told += b.GetHasHitBlockingDestructible() ? 1 : 0;
  EXPECT_EQ(told, 2);
  pane.Get<Destructible>()->HandleDestroy();
  // Checked with no step in between: the bots must be released within HandleDestroy itself.
  EXPECT_FALSE(a.GetHasHitBlockingDestructible());
  EXPECT_FALSE(b.GetHasHitBlockingDestructible());
}

// ---- balanced props ----

struct StackWorld : PropWorld {
  BotParts carrier;
  BalancingPropStack* stack = nullptr;
  std::vector<SceneObject*> props;
  std::vector<BotState> states;

  void Build(int count, BalancingProp::Type type) {
    carrier = MakeBot({0, 0, 0});
    // Records each state the bot enters, so a test can require that it was left alone or that it
    // changed exactly once.
    carrier.bot->onBotStateChange.Add([this](BotState, BotState to) { states.push_back(to); });
    SceneObject* parent = &carrier.bot->Object();
    // Stacked props hang under a pile object that carries the BalancingPropStack, whereas a single
    // prop hangs directly on the bot and leaves stack unset.
    if (type == BalancingProp::Type::Stack) {
      SceneObject& pile = world->CreateObject("Stack", parent);
      pile.GetTransform().SetPosition({0, 18, 0});
      stack = &pile.AddComponent<BalancingPropStack>();
      parent = &pile;
    }
    for (int i = 0; i < count; ++i) {
      // The props sit 3 units apart, with centres at 19, 22 and 25, so one slot of a slide is 3
      // units.
      SceneObject& prop = Prop("BalancingProp", true, {0, 19.0f + 3.0f * static_cast<float>(i), 0});
      prop.GetTransform().SetParent(&parent->GetTransform());
      prop.Get<BalancingProp>()->propType = type;
      props.push_back(&prop);
    }
    Steps(1);
    states.clear();  // the bot's own start (Idle)
  }
  void Hit(SceneObject& prop) {
    // The arrow only serves as the argument. The hit is handed over directly, so any chosen prop
    // can be struck without aiming and before another frame runs.
    Arrow& arrow = Fire(Arrow::Type::Default, {0, 0, -80}, {0, 0, 0});
    prop.Get<BalancingProp>()->HandleHitByArrow(arrow);
  }
};

TEST_F(StackWorld, BreakingAMiddlePropSlidesThoseAboveDownOneSlotEachAndSparesTheBot) {
  Build(3, BalancingProp::Type::Stack);
  // Both slots are noted before the hit, because the props move away from them afterwards.
  const Vec3 bottomSlot = props[0]->GetTransform().LocalPosition();
  const Vec3 middleSlot = props[1]->GetTransform().LocalPosition();
  // The lowest of the three is struck, so both others have to slide: the one at 22 goes to 19 and
  // the one at 25 to 22.
  Hit(*props[0]);
  GameSeconds(BalancingPropStack::kSlideSeconds + 0.05f);
  EXPECT_EQ(stack->CurrentStackSize(), 2);
  EXPECT_NEAR(props[1]->GetTransform().LocalPosition().y, bottomSlot.y, 1e-3f);
  EXPECT_NEAR(props[2]->GetTransform().LocalPosition().y, middleSlot.y, 1e-3f);
  EXPECT_TRUE(states.empty()) << "others remain: the bot is left alone";
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "ChainBreak"), 1);
}

TEST_F(StackWorld, BreakingTheLastPropOfAStackOrASinglePropStopsTheBotAndReportsItDead) {
  int dead = 0;
  EventManager::StartListening(Events::OnBotDead, [&](const EventPayload&) { ++dead; });
  for (BalancingProp::Type type : {BalancingProp::Type::Stack, BalancingProp::Type::Single}) {
    SCOPED_TRACE(EnumName(type));
    // Both rounds share one world, so the records of the first must be cleared before the second
    // bot is built.
    states.clear();
    props.clear();
    events.clear();
    Build(type == BalancingProp::Type::Stack ? 2 : 1, type);
    std::vector<Ref<SceneObject>> refs(props.begin(), props.end());
    // Hits every prop but the last. For a single prop the loop does not run, and the check after
    // it confirms that the bot was still undisturbed.
    for (std::size_t i = 0; i + 1 < props.size(); ++i) Hit(*props[i]);
    EXPECT_TRUE(states.empty());
    Hit(*props.back());
    // The stop comes within the last hit itself, with no step in between, and is the only state
    // change.
    EXPECT_EQ(states, std::vector<BotState>{BotState::ForcedIdle});
    dead = 0;
    // Samples on both sides of the delay: 0.2 seconds before it nothing is reported, and 0.2
    // seconds after it there is exactly one report.
    GameSeconds(BalancingProp::kDeathReportSeconds - 0.2f);
    EXPECT_EQ(dead, 0);
    GameSeconds(0.4f);
    EXPECT_EQ(dead, 1);
    for (const Ref<SceneObject>& r : refs) EXPECT_FALSE(r);
  }
}

TEST_F(StackWorld, APropOfADeadBotFallsAndBreaksOnTheSurface) {
  Build(1, BalancingProp::Type::Single);
  Box("Deck", "Surface", {0, -1, 0}, {60, 2, 60});
  const Ref<SceneObject> prop(props[0]);
  // The bot's death must detach the prop at once, since the parent is checked with no step in
  // between.
  carrier.bot->ChangeState(BotState::Dead);
  EXPECT_EQ(props[0]->GetTransform().Parent(), nullptr) << "came loose";
  props[0]->GetTransform().SetPosition({12, 19, 0});  // clear of the (kinematic) body below
  // Prop gives a balanced prop no body of its own, so this one must come from breaking loose;
  // without it the prop could not fall.
  ASSERT_NE(props[0]->Get<RigidBody>(), nullptr);
  GameSeconds(3);
  EXPECT_FALSE(prop) << "broke on the deck";
  EXPECT_EQ(Copies("PropPieces"), 1);
}

}  // namespace
}  // namespace ql::test
