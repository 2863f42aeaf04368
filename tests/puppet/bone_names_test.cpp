// The loader checks every bone a controller's clips and masks name against the bones the
// animated object will have: the objects its data lists, or the whole humanoid rig when a
// HumanoidBody on it builds one. A name that matches none is refused with the file that
// holds it, instead of a warning once the level plays.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/anim/anim_types.h"
#include "engine/assets/asset_library.h"
#include "engine/puppet/puppet_types.h"

namespace ql {
namespace {
namespace fs = std::filesystem;

struct BoneCase {
  const char* name;
  const char* node;  // the template's root node, JSON: it plays anim/controllers/nod.json
  const char* bone;  // the clip's one track
  const char* mask;  // the layer's mask, JSON
  // Every problem (file: field: message), or none.
  std::vector<std::string> problems;
};

class BoneNames : public ::testing::TestWithParam<BoneCase> {
 protected:
  void SetUp() override {
    RegisterAnimTypes();
    RegisterPuppetTypes();
    char pattern[] = "/tmp/ql-bones-XXXXXX";
    root_ = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(root_); }
  void Write(const std::string& path, const std::string& text) {
    fs::create_directories((root_ / path).parent_path());
    std::ofstream(root_ / path) << text;
  }
  World world_;
  fs::path root_;
};

TEST_P(BoneNames, AreThoseTheAnimatedObjectWillHave) {
  const BoneCase& c = GetParam();
  Write("anim/clips/nod.json", std::string(R"({"asset": "AnimationClip", "tracks": [{"bone": ")") +
                                   c.bone + R"(", "rotations": [[0, 0, 0, 0], [1, 10, 0, 0]]}]})");
  Write(
      "anim/controllers/nod.json",
      std::string(R"({"asset": "AnimationController", "layers": [{"name": "Base", "mask": )") +
          c.mask +
          R"(, "defaultState": "Nod", "states": [{"name": "Nod", "clip": "anim/clips/nod.json"}]}]})");
  Write("templates/figure.json", std::string(R"({"template": )") + c.node + "}");
  AssetLibrary library(world_, root_);
  library.Template("templates/figure.json");
  std::vector<std::string> problems;
  for (const DataProblem& p : library.Problems()) problems.push_back(p.ToString());
  EXPECT_EQ(problems, c.problems);
}

constexpr const char* kPlays =
    R"({"type": "AnimationStateMachine", "controller": "anim/controllers/nod.json"})";

std::string Figure(const std::string& components, const std::string& children = "[]") {
  return R"({"name": "Figure", "components": [)" + components + R"(], "children": )" + children +
         "}";
}

const std::string kWithNeck = Figure(kPlays, R"([{"name": "Neck"}])");
const std::string kRigBuilt = Figure(std::string(kPlays) + R"(, {"type": "HumanoidBody"})");
const std::string kRigListedInPart = Figure(std::string(kPlays) + R"(, {"type": "HumanoidBody"})",
                                            R"([{"name": "mixamorig:Hips"}])");
INSTANTIATE_TEST_SUITE_P(
    Loader, BoneNames,
    ::testing::Values(
        BoneCase{"AListedBone", kWithNeck.c_str(), "Neck", "[]", {}},
        BoneCase{"TheAnimatedObjectItself", kWithNeck.c_str(), "", "[\"Neck\"]", {}},
        BoneCase{"AMisspeltBone",
                 kWithNeck.c_str(),
                 "Nekc",
                 "[]",
                 {"templates/figure.json: Figure.AnimationStateMachine: controller: the clip "
                  "anim/clips/nod.json animates the bone \"Nekc\" (tracks[0]), which is not under "
                  "\"Figure\""}},
        BoneCase{"AMaskOfAMissingBone",
                 kWithNeck.c_str(),
                 "Neck",
                 "[\"Tail\"]",
                 {"templates/figure.json: Figure.AnimationStateMachine: controller: layer \"Base\" "
                  "of anim/controllers/nod.json masks the bone \"Tail\", which is not under "
                  "\"Figure\""}},
        BoneCase{"ARigBoneOfABuiltRig", kRigBuilt.c_str(), "mixamorig:Head", "[]", {}},
        BoneCase{"NoRigBoneOfABuiltRig",
                 kRigBuilt.c_str(),
                 "mixamorig:Tail",
                 "[]",
                 {"templates/figure.json: Figure.AnimationStateMachine: controller: the clip "
                  "anim/clips/nod.json animates the bone \"mixamorig:Tail\" (tracks[0]), which is "
                  "not under \"Figure\""}},
        // Bones listed in the data stop the rig from being built: only they are there.
        BoneCase{"ARigBoneMissingFromAListedRig",
                 kRigListedInPart.c_str(),
                 "mixamorig:Head",
                 "[]",
                 {"templates/figure.json: Figure.AnimationStateMachine: controller: the clip "
                  "anim/clips/nod.json animates the bone \"mixamorig:Head\" (tracks[0]), which is "
                  "not under \"Figure\""}}),
    [](const ::testing::TestParamInfo<BoneCase>& info) { return std::string(info.param.name); });

TEST(PuppetBones, APuppetThatBuildsItsPartsNeedsTheWholeRigUnderItsTarget) {
  RegisterAnimTypes();
  RegisterPuppetTypes();
  char pattern[] = "/tmp/ql-bones-XXXXXX";
  const fs::path root = mkdtemp(pattern);
  auto write = [&](const std::string& path, const std::string& body) {
    fs::create_directories((root / path).parent_path());
    std::ofstream(root / path) << R"({"template": {"name": "Bot", "children": [)" << body
                               << R"(, {"name": "Puppet", "components": [{"type": "Puppet",
                                   "target": "#figure"}]}]}})";
  };
  // The rig is built when the figure wakes; a listed rig lacks every bone but the hips.
  write("templates/built.json",
        R"({"name": "Figure", "id": "figure", "components": [{"type": "HumanoidBody"}]})");
  write("templates/listed.json", R"({"name": "Figure", "id": "figure", "components": [{"type":
        "HumanoidBody"}], "children": [{"name": "mixamorig:Hips"}]})");
  World world;
  AssetLibrary library(world, root);
  EXPECT_NE(library.Template("templates/built.json"), nullptr);
  EXPECT_TRUE(library.Problems().empty());
  EXPECT_EQ(library.Template("templates/listed.json"), nullptr);
  std::vector<std::string> problems;
  for (const DataProblem& p : library.Problems()) problems.push_back(p.ToString());
  ASSERT_EQ(problems.size(), 19u);  // every humanoid bone but the hips
  EXPECT_EQ(problems[0],
            "templates/listed.json: Bot.Puppet.Puppet: target: \"Figure\" has no bone "
            "\"mixamorig:Spine\" to build the ragdoll from");
  fs::remove_all(root);
}

}  // namespace
}  // namespace ql
