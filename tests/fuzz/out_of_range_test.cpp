// Values the game would refuse or mishandle, put into a copy of the shipped data: the
// validator names each one (file, object, component, field, value and allowed range), so a
// folder it accepts never meets them in the game.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/options.h"
#include "app/program.h"

namespace ql::fuzz {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;

// One row of the table: a single edit to one file and the complaint it must cause. Rows are filled
// by position, so a new member belongs at the end with a default, as reportedIn has.
struct OutOfRange {
  // Becomes the test's name in GoogleTest, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  // Relative to the data folder and spelt with forward slashes; the same text is searched for in
  // the validator's output.
  const char* file;
  // The first component of this type in the file, or "" for a JSON pointer in `field`.
  const char* component;
  // A direct member of the component, or a pointer from the document's root such as
  // "/template/scale" when no component is given.
  const char* field;
  // Parsed on its own, so a string value needs its own quotes inside the C++ literal, as in
  // R"("Neck")".
  const char* value;    // JSON
  // Compared as a plain substring, so it may start in the middle of the object path but must match
  // the wording and number format exactly.
  const char* problem;  // expected in one line of the validator's output
  // The file that line names, when it is not the damaged one (a clip is checked by the
  // character that plays it).
  const char* reportedIn = nullptr;
};

// The first object of the document that is a component of the type.
json* FindComponent(json& node, const std::string& type) {
  // The object test has to come first, because value() throws on anything else. A missing "type"
  // falls back to null, which is not a string, so the comparison is skipped.
  if (node.is_object() && node.value("type", json()).is_string() && node["type"] == type)
    return &node;
  // Scalars must stop here: iterating over a json number or string yields that same value once, so
  // the recursion would never end.
  if (node.is_object() || node.is_array()) {
    // The search goes depth first, and json keeps object members sorted by key, so "first" follows
    // key order and not the order in the file. The pointer returned refers into the caller's
    // document, which can then be edited in place.
    for (auto& child : node) {
      if (json* found = FindComponent(child, type)) return found;
    }
  }
  return nullptr;
}

// Gives each row a temporary directory of its own, so an edit made for one row cannot reach
// another or the shipped data.
class ValidatorNames : public ::testing::TestWithParam<OutOfRange> {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/ql-ranges-XXXXXX";
    dir_ = mkdtemp(pattern);
  }
  void TearDown() override {
    // With an error code the removal reports failure without throwing, so a leftover directory
    // does not fail the test.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

// Copies the shipped data, makes the row's one edit, runs the program in validation mode and looks
// for the expected line in its error output.
TEST_P(ValidatorNames, AValueTheGameWouldRefuse) {
  const OutOfRange& c = GetParam();
  const fs::path data = dir_ / "data";
  fs::copy(QL_SOURCE_DATA_DIR, data, fs::copy_options::recursive);
  json doc;
  {
    // The inner block closes the input before the same file is opened for writing below. Text that
    // does not parse throws, which fails the test.
    std::ifstream in(data / c.file);
    ASSERT_TRUE(in) << c.file;
    doc = json::parse(in);
  }
  // An empty component string means that the field is a pointer from the root.
  if (*c.component) {
    json* component = FindComponent(doc, c.component);
    ASSERT_NE(component, nullptr) << "no " << c.component << " in " << c.file;
    (*component)[c.field] = json::parse(c.value);
  } else {
    // A key that does not exist yet is created here, so a mistyped pointer is not caught at this
    // step; the missing complaint shows it later.
    doc[json::json_pointer(c.field)] = json::parse(c.value);
  }
  // The stream is a temporary, destroyed at the end of the statement, so the text is flushed and
  // the file closed before the validator reads it.
  std::ofstream(data / c.file, std::ios::trunc) << doc.dump(1);

  ProgramOptions validate;
  validate.validateData = true;
  validate.dataDir = data.string();
  validate.profileDir = (dir_ / "profile").string();
  // GoogleTest allows one capture per stream at a time, so each one started here must be ended
  // before the next test starts its own.
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  const int exit = RunProgram(validate);
  // The text is dropped, but the call is still needed to end the capture and restore standard
  // output.
  testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(exit, 1) << err;
  // One line names the file, then the field's path (objects, component, field) and the
  // value with its range.
  const std::string reported = c.reportedIn ? c.reportedIn : c.file;
  std::istringstream lines(err);
  std::string line;
  // One matching line is enough; further problems caused by the same edit do not fail the test.
  bool named = false;
  while (std::getline(lines, line)) {
    // All three parts must be in the same line. For the missing bone in a clip, the line starts
    // with "  templates/bots/bot_default_a.json: " while the edited anim/clips/bot_walk.json has
    // to appear further on, so the complaint still leads to the file to mend.
    named |= line.starts_with("  " + reported + ": ") &&
             line.find(c.problem) != std::string::npos && line.find(c.file) != std::string::npos;
  }
  EXPECT_TRUE(named) << "expected a line naming " << reported << " with \"" << c.problem
                     << "\" in\n"
                     << err;
}

// The rows lean on the shipped files: a pointer such as /bots/1/botType counts entries, so
// reordering those files can move an edit to another element. The size [0, 1, 1] fails at its
// first entry, hence "size[0]" with 0 below 0.001. Level override 0 lies inside -1..1000000 and is
// refused by a message of its own, while -2147483648 fails the range. A list of two scenes fills
// build indexes 0 and 1 and leaves index 2 without one.
INSTANTIATE_TEST_SUITE_P(
    ShippedData, ValidatorNames,
    ::testing::Values(
        OutOfRange{"BoxOfSizeZero", "templates/scenery/platform.json", "BoxCollider", "size",
                   "[0, 1, 1]",
                   "Platform.BoxCollider.size[0]: the value 0 is outside the allowed range "
                   "0.001..10000"},
        OutOfRange{"SphereOfNegativeRadius", "templates/hostages/hostage.json", "SphereCollider",
                   "radius", "-1",
                   "SphereCollider.radius: the value -1 is outside the allowed range 0.001..10000"},
        OutOfRange{"ColliderCentreFarAway", "templates/scenery/platform.json", "BoxCollider",
                   "centre", "[0, 1e30, 0]",
                   "Platform.BoxCollider.centre[1]: the value 1e+30 is outside the allowed range "
                   "-10000..10000"},
        OutOfRange{"BodyWithoutMass", "templates/arrows/arrow_explosive.json", "RigidBody", "mass",
                   "0", "RigidBody.mass: the value 0 is outside the allowed range 0.001..1000000"},
        OutOfRange{"HingeWithoutAxis", "templates/hostages/hostage.json", "HingeJoint", "axis",
                   "[0, 0, 0]", "HingeJoint: axis: a zero axis has no direction"},
        OutOfRange{"PuppetPinnedTwice", "templates/bots/bot_default_a.json", "Puppet", "pinWeight",
                   "2", "Puppet.pinWeight: the value 2 is outside the allowed range 0..1"},
        OutOfRange{"PuppetWithoutMass", "templates/bots/bot_default_a.json", "Puppet", "mass", "0",
                   "Puppet.mass: the value 0 is outside the allowed range 0.01..100000"},
        OutOfRange{"PuppetOnNoLayer", "templates/bots/bot_default_a.json", "Puppet", "partLayer",
                   "-1", "Puppet.partLayer: the value -1 is outside the allowed range 0..31"},
        OutOfRange{"BotRunningAtAHugeSpeed", "templates/bots/bot_default_a.json", "Bot",
                   "walkSpeed", "1e30",
                   "Bot.walkSpeed: the value 1e+30 is outside the allowed range 0..1000"},
        OutOfRange{"BotThatNoHitKills", "templates/bots/bot_default_a.json", "Bot", "maxHitCount",
                   "0", "Bot.maxHitCount: the value 0 is outside the allowed range 1..1000"},
        OutOfRange{"HeroSlowestAboveFastest", "templates/hero.json", "Hero", "m_RunMinSpeed", "0.5",
                   "Hero: m_RunMinSpeed: 0.500000 is above m_RunMaxSpeed"},
        OutOfRange{"SlowMotionThatRacesTime", "scenes/game.json", "TimeManager", "m_KillShot",
                   R"({"SlowMotionTimeScale": 1e30, "SlowMotionDuration": 0.3})",
                   "TimeManager.m_KillShot.SlowMotionTimeScale: the value 1e+30 is outside the "
                   "allowed range 0.01..1"},
        OutOfRange{"ZoningEveryZeroLevels", "scenes/startup.json", "PaletteEditor",
                   "m_NbStepToNextZoning", "0",
                   "PaletteEditor.m_NbStepToNextZoning: the value 0 is outside the allowed range "
                   "1..1000000"},
        OutOfRange{"LevelOverrideOfLevelZero", "scenes/startup.json", "GameController",
                   "overideLevelIndex", "0",
                   "GameController: overideLevelIndex: 0 is no level (-1 for none)"},
        OutOfRange{"LevelOverrideFarBelow", "scenes/startup.json", "GameController",
                   "overideLevelIndex", "-2147483648",
                   "GameController.overideLevelIndex: the value -2147483648 is outside the allowed "
                   "range -1..1000000"},
        OutOfRange{"ObjectOfScaleZero", "templates/scenery/platform.json", "", "/template/scale",
                   "[1, 0, 1]",
                   "Platform.scale[1]: the value 0 is outside the allowed range 0.001..1000"},
        OutOfRange{"SectionElementOfScaleZero", "sections/bend_left_ninja.json", "",
                   "/elements/0/localScale", "[0, 1, 1]",
                   "elements[0].localScale[0]: the value 0 is outside the allowed range "
                   "0.001..10000"},
        OutOfRange{"SectionBotFarAway", "sections/bend_left_ninja.json", "", "/bots/0/position",
                   "[1e30, 0, 0]",
                   "bots[0].position[0]: the value 1e+30 is outside the allowed range "
                   "-10000..10000"},
        OutOfRange{"HostageAttackedByAMissingBot", "sections/bend_left_ninja.json", "", "/hostages",
                   R"([{"position": [0, 0, 0], "attackingBotIndexes": [99]}])",
                   "hostages[0].attackingBotIndexes[0]: no bot 99 in this section"},
        OutOfRange{"BotRepositoryWithoutAGiant", "levels/bot_repo.json", "", "/bots/1/botType",
                   R"("Default")", "bots: no template for bots of type Giant"},
        OutOfRange{"ClipAnimatingAMissingBone", "anim/clips/bot_walk.json", "", "/tracks/0/bone",
                   R"("mixamorig:Tail")",
                   "Bot.CharacterAnim.AnimationStateMachine: controller: the clip "
                   "anim/clips/bot_walk.json animates the bone \"mixamorig:Tail\" (tracks[0]), "
                   "which is not under \"CharacterAnim\"",
                   "templates/bots/bot_default_a.json"},
        OutOfRange{"LayerMaskingAMissingBone", "anim/controllers/archer.json", "",
                   "/layers/1/mask/0", R"("mixamorig:LeftWing")",
                   "controller: layer \"Bow\" of anim/controllers/archer.json masks the bone "
                   "\"mixamorig:LeftWing\", which is not under \"CharacterAnim\"",
                   "templates/hero.json"},
        OutOfRange{
            "BotWithoutItsNeck", "templates/bots/bot_default_a.json", "",
            "/template/children/0/children/0/children/0/children/0/children/0/children/0/name",
            R"("Neck")",
            "Bot.Puppet.Puppet: target: \"CharacterAnim\" has no bone \"mixamorig:Neck\" to "
            "build the ragdoll from"},
        OutOfRange{"SceneListWithoutTheGameScene", "scenes/scenes.json", "", "/scenes",
                   R"(["scenes/startup.json", "scenes/debug.json"])",
                   "scenes[1]: the scene \"scenes/debug.json\" is the Debug scene, where build "
                   "index 1 needs the Game scene"},
        OutOfRange{"SceneListWithoutTheStartupScene", "scenes/scenes.json", "", "/scenes",
                   R"(["scenes/game.json", "scenes/debug.json"])",
                   "scenes[0]: the scene \"scenes/game.json\" is the Game scene, where build "
                   "index 0 needs the Startup scene"},
        OutOfRange{"SceneListWithoutTheDebugScene", "scenes/scenes.json", "", "/scenes",
                   R"(["scenes/startup.json", "scenes/game.json"])",
                   "scenes: names 2 scene(s), where build index 2 needs the Debug scene"}),
    [](const ::testing::TestParamInfo<OutOfRange>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ql::fuzz
