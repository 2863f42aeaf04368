#include "app/autoplayer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "app/options.h"
#include "app/program.h"
#include "game/enemies/bot.h"
#include "game/enemies/hostage.h"
#include "tests/hero/bow_world.h"

namespace ql::test {
namespace {
namespace fs = std::filesystem;

// The bow's world with the autoplayer watching it; every finger down is recorded with the
// point the bow would aim at from there.
struct AutoPlayerWorld : BowWorld {
  AutoPlayer* player = nullptr;
  std::vector<Vec3> aimedAt;
  std::vector<Vec3> shotFrom;  // where the nocked arrow was at each finger down
  int fingerDowns = 0;

  void BeforeLoad() override {
    AutoPlayerSettings settings;
    settings.seed = 5;
    player = &world->AddService(std::make_unique<AutoPlayer>(*world, *input, settings));
  }
  void SetUp() override {
    BowWorld::SetUp();
    input->fingerDown.Add([this](const Finger& f) {
      ++fingerDowns;
      aimedAt.push_back(bow->TargetPointFor(f.screenPosition));
      const SceneObject* nocked = bow->DisplayArrow();
      shotFrom.push_back(nocked ? nocked->GetTransform().Position() : Vec3(0));
    });
  }
  SceneObject& Part(SceneObject& parent, const char* name, const char* tag, Vec3 local, Vec3 size) {
    SceneObject& part = world->CreateObject(name, &parent);
    part.SetTag(tag);
    part.SetLayer(9);
    part.GetTransform().SetLocalPosition(local);
    part.AddComponent<BoxCollider>().SetSize(size);
    return part;
  }
  // A standing bot: hips at 9.5, the head bone at 15.4, a head box around 16.6.
  Bot& MakeBot(Vec3 at) {
    SceneObject& root = world->CreateObject("Bot");
    root.GetTransform().SetPosition(at);
    Bot& bot = root.AddComponent<Bot>();
    bot.hip = &Part(root, "mixamorig:Hips", "Puppet", {0, 9.5f, 0}, {2.6f, 1.8f, 1.6f});
    Part(root, "mixamorig:Spine1", "Puppet", {0, 12.5f, 0}, {2.8f, 4, 1.7f});
    bot.m_Head = &Part(root, "mixamorig:Head", "Puppet", {0, 15.4f, 0}, {0.1f, 0.1f, 0.1f});
    Part(root, "HeadBox", "Puppet", {0, 16.6f, 0}, {2.4f, 2.4f, 2.4f});
    return bot;
  }
  Hostage& MakeHostage(Vec3 at, bool chained) {
    SceneObject& root = world->CreateObject("Hostage");
    root.GetTransform().SetPosition(at);
    Hostage& hostage = root.AddComponent<Hostage>();
    Part(root, "mixamorig:Spine1", "HostagePuppet", {0, 11, 0}, {6, 16, 2});
    if (chained) {
      SceneObject& chain = Part(root, "Chain", "HostageChain", {0, 0, 0}, {2.5f, 10, 2.5f});
      chain.Get<BoxCollider>()->SetCentre({5, 7.5f, 0});
      chain.Get<BoxCollider>()->SetTrigger(true);
    }
    return hostage;
  }
};

TEST_F(AutoPlayerWorld, TapsToStartThenShootsTheHeadOfTheBotTheHeroFaces) {
  Bot& bot = MakeBot({0, 0, 100});
  GameController::Instance()->SetLookAtTarget(&bot);
  Seconds(0.9f);
  EXPECT_EQ(fingerDowns, 0);
  Seconds(0.3f);
  EXPECT_EQ(fingerDowns, 1) << "the start tap";
  Seconds(3);
  ASSERT_GE(aimedAt.size(), 3u) << "a shot every time the bow is ready";
  EXPECT_NEAR(aimedAt[1].z, 98.8f, 0.3f) << "the front of the head";
  for (std::size_t i = 1; i < aimedAt.size(); ++i) {
    // The head, wherever the hits have knocked it (or an arrow stuck in it).
    EXPECT_NEAR(aimedAt[i].x, 0, 1.3f);
    EXPECT_NEAR(aimedAt[i].y, 16.6f, 1.3f);
    EXPECT_NEAR(aimedAt[i].z, 99.5f, 2.5f);
  }
}

TEST_F(AutoPlayerWorld, NeverAimsWhereAHostageStandsInTheWay) {
  Bot& bot = MakeBot({0, 0, 100});
  MakeHostage({0, 0, 95}, false);
  GameController::Instance()->SetLookAtTarget(&bot);
  Seconds(4);
  EXPECT_EQ(fingerDowns, 1) << "only the start tap";
}

// How near the segment a-b comes to an axis-aligned box (centre, half size), sampled finely.
float Clearance(Vec3 a, Vec3 b, Vec3 centre, Vec3 half) {
  float nearest = 1e9f;
  for (int i = 0; i <= 1000; ++i) {
    const Vec3 p = a + (b - a) * (static_cast<float>(i) / 1000);
    const Vec3 outside = glm::max(glm::abs(p - centre) - half, Vec3(0));
    nearest = std::min(nearest, glm::length(outside));
  }
  return nearest;
}

// A hostage sways (she begs, cowers, cheers) while the arrow is on its way, and an arrow
// brushing her kills her: the shot over her shoulder that a thin line of sight allows (in
// one traced level a cheering hostage rose into an arrow passing 0.3 units above her) is
// not taken; a clear spot on the bot is.
TEST_F(AutoPlayerWorld, KeepsItsArrowsWellClearOfAHostagesBody) {
  Bot& bot = MakeBot({0, 0, 100});
  // A shoulder just below and beside the way from the bow to the bot's head, 0.7 from it,
  // between the lines a few rays around the arrow's path would look along.
  SceneObject& hostage = world->CreateObject("Hostage");
  hostage.GetTransform().SetPosition({0, 0, 60});
  hostage.AddComponent<Hostage>();
  const Vec3 shoulder(1.0f, 13.75f, 60);
  const Vec3 half(0.5f);
  Part(hostage, "mixamorig:LeftShoulder", "HostagePuppet", shoulder - Vec3(0, 0, 60), half * 2.0f);
  GameController::Instance()->SetLookAtTarget(&bot);
  Seconds(5);
  ASSERT_GE(aimedAt.size(), 2u) << "it still shoots, where the way is clear";
  for (std::size_t i = 1; i < aimedAt.size(); ++i) {
    EXPECT_GT(Clearance(shotFrom[i], aimedAt[i], shoulder, half), 1.0f)
        << "shot " << i << " at " << aimedAt[i].x << " " << aimedAt[i].y << " " << aimedAt[i].z;
  }
}

// A holder's lethal hit leaves it recorded as Hit while it dies; the arrows a player would
// still send after it fly on past the hostage it lets go.
// Sways its object sideways: one step right at one physics step, back at the next.
class Sway : public Component {
 public:
  float step = 0;
  void FixedUpdate() override {
    Transform& t = GetTransform();
    t.SetPosition(t.Position() + Vec3(step, 0, 0));
    step = -step;
  }
};

// A player whose tap reached the game a frame after the picture it looked at would, on a bot
// that sways quickly, send its arrow past the head into whatever stands behind (in traced
// levels, the hostage that bot held).
TEST_F(AutoPlayerWorld, ItsTapsLandWhereItLookedEvenOnABotThatSwaysEveryStep) {
  Bot& bot = MakeBot({0, 0, 100});
  bot.Object().AddComponent<Sway>().step = 1.5f;  // more than the head box's half width
  const Transform* head = bot.Object().GetTransform().Find("HeadBox");
  ASSERT_NE(head, nullptr);
  std::vector<float> headAt;
  input->fingerDown.Add([&](const Finger&) { headAt.push_back(head->Position().x); });
  GameController::Instance()->SetLookAtTarget(&bot);
  Seconds(3);
  ASSERT_GE(aimedAt.size(), 3u);
  for (std::size_t i = 1; i < aimedAt.size(); ++i)
    EXPECT_NEAR(aimedAt[i].x, headAt[i], 1.2f) << "shot " << i << " on the head's face";
}

TEST_F(AutoPlayerWorld, LeavesABotThatIsAlreadyDyingAlone) {
  Bot& bot = MakeBot({0, 0, 100});
  GameController::Instance()->SetLookAtTarget(&bot);
  Seconds(1.1f);
  ASSERT_EQ(fingerDowns, 1) << "the start tap";
  bot.SetDeathType(DeathType::HEAD_SHOT);
  ASSERT_TRUE(bot.IsTargetable()) << "still targetable as written";
  Seconds(3);
  EXPECT_EQ(fingerDowns, 1) << "no shot at it";
}

TEST_F(AutoPlayerWorld, ShootsTheChainOfATiedHostage) {
  Hostage& hostage = MakeHostage({0, 0, 100}, true);
  GameController::Instance()->SetLookAtTarget(&hostage);
  Seconds(3);
  ASSERT_GE(aimedAt.size(), 2u);
  for (std::size_t i = 1; i < aimedAt.size(); ++i) {
    EXPECT_NEAR(aimedAt[i].x, 5, 1.3f) << "on the chain, beside the hostage";
    EXPECT_NEAR(aimedAt[i].z, 98.75f, 0.5f);
  }
}

// An arrow that breaks a chain flies on. In one generated level it went on to kill another
// hostage standing farther along the same line.
TEST_F(AutoPlayerWorld, LeavesAChainWhoseArrowWouldFlyOnIntoAnotherHostage) {
  Hostage& hostage = MakeHostage({0, 0, 100}, true);
  MakeHostage({7.5f, 0, 150}, false);
  GameController::Instance()->SetLookAtTarget(&hostage);
  Seconds(3);
  EXPECT_EQ(fingerDowns, 1) << "only the start tap";
}

// A hostage far in the fog is suspended: her colliders leave the simulation, so neither the
// finger's ray nor the physics sees her, but she stands where she is (and an arrow on its way
// wakes her). The way through her is refused as if she were awake; one beside it is not.
struct SuspendedHostageCase {
  const char* where;
  Vec3 at;
  bool shoots;
};
std::ostream& operator<<(std::ostream& out, const SuspendedHostageCase& c) {
  return out << c.where;
}
struct SuspendedHostage : AutoPlayerWorld, ::testing::WithParamInterface<SuspendedHostageCase> {};

TEST_P(SuspendedHostage, CountsInTheLineOfFire) {
  Bot& bot = MakeBot({0, 0, 100});
  Hostage& hostage = MakeHostage(GetParam().at, false);
  GameController::Instance()->SetLookAtTarget(&bot);
  Seconds(0.5f);  // she has announced herself
  hostage.Object().SetSuspended(true);
  const Collider* body = hostage.Object().GetInChildren<Collider>();
  ASSERT_TRUE(body && body->IsSuspended() && !body->InSimulation());
  Seconds(4);
  if (GetParam().shoots) {
    EXPECT_GE(fingerDowns, 3);
  } else {
    EXPECT_EQ(fingerDowns, 1) << "only the start tap";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SuspendedHostage,
                         ::testing::Values(SuspendedHostageCase{"InTheWay", {0, 0, 95}, false},
                                           SuspendedHostageCase{"BesideTheWay", {30, 0, 95}, true}),
                         [](const auto& info) { return std::string(info.param.where); });

TEST_F(AutoPlayerWorld, ReportsALevelOnceWhicheverWayItEnds) {
  std::vector<AutoPlayLevelReport> reports;
  player->onLevelEnded = [&](const AutoPlayLevelReport& r) { reports.push_back(r); };
  Seconds(1.5f);
  // A hostage's death ends the level on the bus alone; the controller may hear of it later.
  EventManager::TriggerEvent(Events::OnGameOver, false);
  GameController::Instance()->GameComplete(false);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_FALSE(reports[0].won);
  EXPECT_EQ(reports[0].level, 1);
  EXPECT_NEAR(reports[0].gameTime, 1.5, 0.05);
  EXPECT_EQ(player->LevelsEnded(), 1);
}

struct AutoPlayRun : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    char pattern[] = "/tmp/ql-autoplay-XXXXXX";
    dir = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(dir); }
  // The shots of one headless run of level 1, as traced.
  std::vector<nlohmann::json> Shots(const std::string& name, std::uint64_t seed, float skill,
                                    std::string* out = nullptr) {
    ProgramOptions options;
    options.headless = true;
    options.autoplay = true;
    options.autoplaySkill = skill;
    options.seed = seed;
    options.level = 1;
    options.dataDir = QL_SOURCE_DATA_DIR;
    options.profileDir = (dir / name).string();
    options.tracePath = (dir / (name + ".jsonl")).string();
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunProgram(options), 0);
    const std::string printed = testing::internal::GetCapturedStdout();
    if (out) *out = printed;
    std::vector<nlohmann::json> shots;
    std::ifstream in(options.tracePath);
    for (std::string line; std::getline(in, line);) {
      auto record = nlohmann::json::parse(line);
      if (record["kind"] == "autoplay_shot") shots.push_back(record);
    }
    return shots;
  }
};

TEST_F(AutoPlayRun, OneSeedGivesTheSameShotsAndAnotherSeedOthers) {
  std::string printed;
  const auto first = Shots("a", 11, 0.5f, &printed);
  const auto again = Shots("b", 11, 0.5f);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first, again);
  EXPECT_NE(first, Shots("c", 12, 0.5f));
  for (const auto& shot : first) {
    ASSERT_TRUE(shot["data"].contains("screen") && shot["data"].contains("aim") &&
                shot["data"].contains("under"))
        << shot.dump();
  }
  // One line for the level: "level 1: won in 41.20 s, 9 shots, 7 hits, kills HEAD_SHOT 4"
  const std::size_t line = printed.find("\nlevel 1: ");
  ASSERT_NE(line, std::string::npos) << printed;
  const std::string report = printed.substr(line + 1, printed.find('\n', line + 1) - line - 1);
  EXPECT_TRUE(report.find(": won in ") != std::string::npos ||
              report.find(": lost in ") != std::string::npos)
      << report;
  for (const char* part : {" s, ", " shots, ", " hits, kills "})
    EXPECT_NE(report.find(part), std::string::npos) << report;
}

TEST(AutoPlayOptions, SkillOutsideZeroToOneIsRefused) {
  for (const char* bad : {"1.5", "-0.1", "x", "nan", "inf"}) {
    ProgramOptions options;
    const char* argv[] = {"quiverline", "--autoplay", "--autoplay-skill", bad};
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const auto exit = ParseOptions(4, const_cast<char**>(argv), options);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(exit.has_value()) << bad;
    EXPECT_NE(*exit, 0) << bad;
  }
  ProgramOptions options;
  const char* argv[] = {"quiverline", "--autoplay-skill", "0.25", "--seed", "42"};
  EXPECT_FALSE(ParseOptions(5, const_cast<char**>(argv), options).has_value());
  EXPECT_FLOAT_EQ(options.autoplaySkill, 0.25f);
  EXPECT_EQ(options.seed, 42u);
}

}  // namespace
}  // namespace ql::test
