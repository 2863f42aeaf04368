/*
 * Exercises the data loader from outside: a test writes small JSON files into a fresh temporary
 * folder, points an AssetLibrary at it, and checks either the live objects and assets that result
 * or the problems reported. The small component and asset types declare the fields that the JSON
 * sets, along with the constraints that the error cases break. The fixture registers those types
 * before a test body runs, because the files refer to them by registered name. Problem texts are
 * compared closely, so rewording a loader message means updating the expectations here. The last
 * test feeds hand-made problems to the summary and needs no folder.
 */
#include "engine/assets/asset_library.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "engine/core/json_io.h"
#include "engine/core/scene_timer.h"

namespace ql {
namespace {
namespace fs = std::filesystem;

// Has one field for each way a component can be filled: plain numbers, references to live objects
// or components by id, and a template named by its file path.
struct Mover : Component {
  float speed = 1;
  int hits = 0;
  Ref<SceneObject> target;
  Ref<Mover> buddy;
  Ref<SceneObject> prefab;
  // Starts at -1, a value no test file gives as speed, so a 5 read back proves both that Awake ran
  // and that speed had been set by then.
  float speedSeenInAwake = -1;
  // If the fields were filled after Awake, this would record the default of 1 instead of the value
  // in the file.
  void Awake() override { speedSeenInAwake = speed; }
  // The strings are the keys that the JSON uses. A key without an entry here is reported, as
  // "sped" is in the unknown_field case; speedSeenInAwake is left undeclared because the test code
  // alone reads it.
  static void DeclareFields(FieldList<Mover>& f) {
    f.Add("speed", &Mover::speed).Add("hits", &Mover::hits).Add("target", &Mover::target);
    // A Ref<Mover> is written as the id of the component itself ("#bossMover"), while a
    // Ref<SceneObject> takes an object's id ("#head") or a template path.
    f.Add("buddy", &Mover::buddy).Add("prefab", &Mover::prefab);
  }
};

// A plain record nested inside an asset. It is never registered by name, since the loader reaches
// it through the element type of Route::points.
struct Waypoint {
  std::string label;
  Vec3 at{0};
  static void DeclareFields(FieldList<Waypoint>& f) {
    // Required applies to label, the field added just before it. A waypoint with no label, or with
    // a null one, is refused; at carries no such mark.
    f.Add("label", &Waypoint::label).Required().Add("at", &Waypoint::at);
  }
};

// An asset that can refer to another of its own kind, which gives the tests shared assets and
// reference cycles to work with.
struct Route {
  std::vector<Waypoint> points;
  // Written in JSON as the path of another Route file. A file that names itself here, as
  // routes/self.json does, is reported as a cycle.
  std::shared_ptr<Route> next;
  static void DeclareFields(FieldList<Route>& f) {
    f.Add("points", &Route::points).Add("next", &Route::next);
  }
};

// A second kind of asset, with checks of its own that only the whole asset can make.
struct Palette {
  std::vector<Color> colors;
  // Runs on the asset as a whole. The returned text carries its own "colors: " prefix, and the
  // whole_asset_check case expects that prefix inside the problem's message.
  std::vector<std::string> Validate() {
    if (colors.empty()) return {"colors: a palette needs at least one colour"};
    return {};
  }
  static void DeclareFields(FieldList<Palette>& f) { f.Add("colors", &Palette::colors); }
};

// A component whose fields say what the game needs of them: ranges, a list that may not be
// empty, and a check of two fields together.
struct Spring : Component {
  // The defaults in this struct meet the constraints declared below, so a Spring with no fields
  // given, as in templates/spring.json, is valid. Keep that true when changing a default or a
  // range, or cases that expect a single problem will see more.
  float stiffness = 1;
  int coils = 3;
  Vec3 rest{1};
  // The range on this list is for its items: [0.5, 3] fails at stops[1]. An empty list is
  // accepted, because the field has no NotEmpty.
  std::vector<float> stops;
  // Holds one name by default because the field is marked NotEmpty; a file that gives [] is
  // refused.
  std::vector<std::string> names{"a"};
  // Neither length has a range of its own; Validate checks how the two relate.
  float minLength = 0, maxLength = 1;
  static void DeclareFields(FieldList<Spring>& f) {
    // Range and NotEmpty act on the field added last, so the order of this chain matters: moving a
    // Range past the next Add would constrain a different field. On the vector the range holds for
    // each axis, so a rest of [1, -2, 1] is reported at rest[1].
    f.Add("stiffness", &Spring::stiffness)
        .Range(0.001, 100)
        .Add("coils", &Spring::coils)
        .Range(1, 50)
        .Add("rest", &Spring::rest)
        .Range(0, 10)
        .Add("stops", &Spring::stops)
        .Range(0, 1)
        .Add("names", &Spring::names)
        .NotEmpty()
        .Add("minLength", &Spring::minLength)
        .Add("maxLength", &Spring::maxLength);
  }
  // Equal lengths pass. A file that sets minLength to 2 and leaves maxLength at its default of 1
  // fails, and the problem is filed under the component (A.Spring) with the field named in the
  // message.
  std::vector<std::string> Validate() const {
    if (minLength > maxLength) return {"minLength: is above maxLength"};
    return {};
  }
};

// Derived components keep the constraints of the fields they inherit.
struct StiffSpring : Spring {
  // Adds no fields of its own, so a coils value of 0 can be refused here only through the
  // inherited 1..50 range. The path then names the derived type: A.StiffSpring.coils.
  static void DeclareFields(FieldList<StiffSpring>& f) { f.Inherit<Spring>(); }
};

// Gives each test its own folder and its own world. A library created in a test body is destroyed
// before the world it refers to, since the world is a member of the fixture.
struct DataFolder : ::testing::Test {
  fs::path root;
  World world;
  void SetUp() override {
    // SetUp runs again for each test, so the same names are registered many times in one process
    // and the registry has to accept that.
    TypeRegistry::RegisterComponent<Mover>("Mover");
    TypeRegistry::RegisterComponent<Spring>("Spring");
    TypeRegistry::RegisterComponent<StiffSpring>("StiffSpring");
    // The scene list and timer tests use "SceneList" and "SceneTimer", which this fixture does not
    // register by name itself.
    RegisterCoreTypes();
    TypeRegistry::RegisterAsset<Route>("Route");
    TypeRegistry::RegisterAsset<Palette>("Palette");
    // mkdtemp replaces the X characters in place, so the pattern must be a writable array and not
    // a pointer to a literal.
    char pattern[] = "/tmp/ql-assets-XXXXXX";
    root = mkdtemp(pattern);
  }
  // remove_all deletes a symbolic link itself and does not follow it, which matters for the test
  // that links to /dev/zero.
  void TearDown() override { fs::remove_all(root); }
  // Creates the parent folders first, because ofstream does not. The temporary stream closes at
  // the end of its statement, so the text is on disk before a library looks for it. Writing to the
  // same path again replaces the file.
  void Write(const std::string& path, const std::string& text) {
    fs::create_directories((root / path).parent_path());
    std::ofstream(root / path) << text;
  }
};

// Builds one scene that combines a template, an instance with overrides, and references in several
// directions, then follows the references to see which copies they reach.
TEST_F(DataFolder, SceneWithTemplatesAndReferencesBuildsLiveObjects) {
  // "#head" is an id inside the template, so each instance must resolve it to its own copy of the
  // child.
  Write("templates/bot.json", R"({"template": {"name": "Bot", "tag": "Enemy", "layer": 9,
      "components": [{"type": "Mover", "speed": 2, "target": "#head"}],
      "children": [{"id": "head", "name": "Head", "position": [0, 17, 0]}]}})");
  // Hero refers to "#boss" and "#bossMover" before either appears in the file, so references can
  // be resolved only after the whole scene has been read. The boss gives hits alone and must keep
  // the template's speed of 2.
  Write("scenes/game.json", R"({"scene": "Game", "objects": [
      {"id": "hero", "name": "Hero", "position": [1, 2, 3], "rotation": [0, 90, 0],
       "components": [{"type": "Mover", "id": "heroMover", "speed": 5, "target": "#boss", "buddy": "#bossMover",
                       "prefab": "templates/bot.json"}]},
      {"instance": "templates/bot.json", "id": "boss", "name": "Boss", "position": [0, 0, 40],
       "components": [{"type": "Mover", "id": "bossMover", "hits": 3}]}]})");
  AssetLibrary library(world, root);
  ASSERT_TRUE(library.BuildScene("scenes/game.json"));
  // The message after << is evaluated only when the assertion fails, so indexing the first problem
  // is not reached with an empty list.
  ASSERT_TRUE(library.Problems().empty()) << library.Problems()[0].ToString();

  SceneObject* hero = world.FindByName("Hero");
  SceneObject* boss = world.FindByName("Boss");
  ASSERT_TRUE(hero && boss);
  Mover* heroMover = hero->Get<Mover>();
  Mover* bossMover = boss->Get<Mover>();
  EXPECT_EQ(heroMover->speedSeenInAwake, 5) << "fields are set before Awake";
  EXPECT_EQ(heroMover->target.Get(), boss) << "references between roots point at the live copies";
  EXPECT_EQ(heroMover->buddy.Get(), bossMover);
  ASSERT_TRUE(heroMover->prefab);
  EXPECT_TRUE(heroMover->prefab->IsTemplate());
  EXPECT_EQ(bossMover->speed, 2) << "the instance keeps the template's values";
  EXPECT_EQ(bossMover->hits, 3) << "and overrides what it names";
  // The target must be the Head under this boss, not the one in the template that it was copied
  // from.
  EXPECT_EQ(bossMover->target.Get(), &boss->GetTransform().Child(0)->Object());
  EXPECT_EQ(boss->Tag(), "Enemy");
  EXPECT_EQ(boss->GetTransform().Position().z, 40);
  // A turn of 90 degrees about y carries the forward direction from +z to +x. The tolerance allows
  // for rounding in the rotation.
  EXPECT_NEAR(hero->GetTransform().Forward().x, 1, 1e-5);

  // Reloading builds a fresh copy from the cached staging tree.
  world.SetSceneBuilder([&](World&, int) { library.BuildScene("scenes/game.json"); });
  // The builder ignores the index it is given. One Enemy afterwards shows that the first Boss is
  // gone, and that neither the template nor the staging copy, which carry the same tag, is found
  // by the search.
  world.LoadSceneNow(1);
  EXPECT_EQ(world.FindAllWithTag("Enemy").size(), 1u);
}

// Reads an asset that holds nested records and names a second asset, then asks for it again to
// check that one shared object is handed out.
TEST_F(DataFolder, DataAssetsWithRecordsAndAssetReferences) {
  Write(
      "routes/a.json",
      R"({"asset": "Route", "points": [{"label": "start", "at": [0, 0, 1]}], "next": "routes/b.json"})");
  Write("routes/b.json", R"({"asset": "Route", "points": []})");
  AssetLibrary library(world, root);
  auto a = library.Asset<Route>("routes/a.json");
  ASSERT_TRUE(a);
  ASSERT_EQ(a->points.size(), 1u);
  EXPECT_EQ(a->points[0].label, "start");
  ASSERT_TRUE(a->next);
  EXPECT_TRUE(a->next->points.empty());
  // Compares the pointers themselves: a second read would give an equal route at a different
  // address.
  EXPECT_EQ(library.Asset<Route>("routes/a.json"), a) << "read once and shared";
}

// One faulty file and the problem it must cause. The path has to match exactly, while the field
// and message need only contain the given text.
struct BadCase {
  const char* name;
  const char* file;
  const char* text;
  const char* field;    // expected in the problem's field path
  const char* message;  // expected in the problem's message
};

// DataFolder already derives from ::testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class DataErrors : public DataFolder, public ::testing::WithParamInterface<BadCase> {};

// The loop and self files below are faulty and present in every case, so the test looks for the
// expected problem among several rather than counting them.
TEST_P(DataErrors, NameTheFileAndTheField) {
  const BadCase& c = GetParam();
  Write("templates/loop_a.json", R"({"template": {"instance": "templates/loop_b.json"}})");
  Write("templates/loop_b.json", R"({"template": {"instance": "templates/loop_a.json"}})");
  Write("routes/self.json", R"({"asset": "Route", "next": "routes/self.json"})");
  // A valid template, there for the range_in_an_instance case, which overrides its coils with -1.
  Write("templates/spring.json",
        R"({"template": {"name": "Spring", "components": [{"type": "Spring"}]}})");
  // Written last, so a case that uses the path of a file above, such as routes/self.json, replaces
  // it.
  Write(c.file, c.text);
  AssetLibrary library(world, root);
  const std::vector<DataProblem> problems = library.ValidateAll();
  ASSERT_FALSE(problems.empty());
  bool found = false;
  std::string all;
  for (const DataProblem& p : problems) {
    all += p.ToString() + "\n";
    // File, field and message must all match in the same problem; matches spread over different
    // problems do not count.
    found |= p.file == c.file && p.field.find(c.field) != std::string::npos &&
             p.message.find(c.message) != std::string::npos;
  }
  EXPECT_TRUE(found) << all;
}

// A path runs from object name to component type to field, as in A.Mover.sped; an unknown type has
// no usable name, so its place in the list is given (components[0].type). The number cases fail at
// different stages: 1e400 exceeds a double and stops the parser, 1e39 fits a double but not a
// float (about 3.4e38), and 3000000000 is above the largest 32-bit int, 2147483647. Each case's
// name becomes the test's name, so it must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Loader, DataErrors,
    ::testing::Values(
        BadCase{"unknown_type", "scenes/s.json",
                R"({"scene": "S", "objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
                "A.components[0].type", "unknown component type \"Nope\""},
        BadCase{
            "unknown_field", "scenes/s.json",
            R"({"scene": "S", "objects": [{"name": "A", "components": [{"type": "Mover", "sped": 1}]}]})",
            "A.Mover.sped", "unknown field"},
        BadCase{
            "wrong_type", "scenes/s.json",
            R"({"scene": "S", "objects": [{"name": "A", "components": [{"type": "Mover", "speed": "fast"}]}]})",
            "A.Mover.speed", "expected a number, found a string"},
        BadCase{
            "dangling_ref", "scenes/s.json",
            R"({"scene": "S", "objects": [{"name": "A", "components": [{"type": "Mover", "target": "#ghost"}]}]})",
            "A.Mover.target", "no object or component with id \"ghost\""},
        BadCase{
            "missing_template", "scenes/s.json",
            R"({"scene": "S", "objects": [{"name": "A", "components": [{"type": "Mover", "prefab": "templates/none.json"}]}]})",
            "A.Mover.prefab", "could not be read"},
        BadCase{"template_cycle", "templates/loop_b.json",
                R"({"template": {"instance": "templates/loop_a.json"}})", "instance",
                "includes itself (a cycle)"},
        BadCase{"asset_cycle", "routes/self.json",
                R"({"asset": "Route", "next": "routes/self.json"})", "", "cycle"},
        BadCase{"record_field", "routes/r.json",
                R"({"asset": "Route", "points": [{"label": "x", "at": [1, 2]}]})", "points[0].at",
                "expected an array of 3 numbers"},
        BadCase{"wrong_asset_type", "routes/r.json",
                R"({"asset": "Route", "next": "templates/loop_a.json"})", "next",
                "could not be read"},
        BadCase{"unknown_asset_type", "routes/r.json", R"({"asset": "Racetrack"})", "asset",
                "unknown data asset type"},
        BadCase{"escaping_path", "scenes/s.json",
                R"({"scene": "S", "objects": [{"instance": "../../etc/passwd"}]})", "instance",
                "leaves the data folder"},
        BadCase{"malformed", "scenes/s.json", "{\"scene\": \"S\",\n \"objects\": [\n oops]}",
                "line 3", "malformed JSON"},
        BadCase{"layer", "scenes/s.json",
                R"({"scene": "S", "objects": [{"name": "A", "layer": 40}]})", "A.layer",
                "outside 0..31"},
        BadCase{"duplicate_id", "scenes/s.json",
                R"({"scene": "S", "objects": [{"id": "x"}, {"id": "x"}]})", "id", "used twice"},
        BadCase{"unknown_node_key", "scenes/s.json",
                R"({"scene": "S", "objects": [{"name": "A", "colour": 1}]})", "A.colour",
                "unknown key"},
        BadCase{"not_data", "misc/x.json", R"([1, 2, 3])", "",
                "not a scene, template or asset file"},
        BadCase{"number_beyond_a_double", "routes/far.json",
                R"({"asset": "Route", "points": [{"label": "x", "at": [1e400, 0, 0]}]})", "",
                "number overflow"},
        BadCase{"number_beyond_a_float", "routes/far.json",
                R"({"asset": "Route", "points": [{"label": "x", "at": [1e39, 0, 0]}]})",
                "points[0].at[0]", "too large"},
        BadCase{
            "integer_beyond_its_type", "scenes/s.json",
            R"({"scene": "S", "objects": [{"name": "A", "components": [{"type": "Mover", "hits": 3000000000}]}]})",
            "A.Mover.hits", "outside"},
        BadCase{
            "fraction_for_an_integer", "scenes/s.json",
            R"({"scene": "S", "objects": [{"name": "A", "components": [{"type": "Mover", "hits": 1e300}]}]})",
            "A.Mover.hits", "outside"},
        BadCase{"required_field_missing", "routes/r.json",
                R"({"asset": "Route", "points": [{"at": [0, 0, 1]}]})", "points[0].label",
                "is required but missing"},
        BadCase{"required_field_null", "routes/r.json",
                R"({"asset": "Route", "points": [{"label": null}]})", "points[0].label",
                "is required (not null)"},
        BadCase{"whole_asset_check", "a/colours.json", R"({"asset": "Palette", "colors": []})", "",
                "colors: a palette needs at least one colour"},
        BadCase{
            "below_a_range", "scenes/s.json",
            R"({"scene": "S", "objects": [{"name": "A", "components": [{"type": "Spring", "stiffness": 0}]}]})",
            "A.Spring.stiffness", "the value 0 is outside the allowed range 0.001..100"},
        BadCase{
            "integer_above_a_range", "scenes/s.json",
            R"({"scene": "S", "objects": [{"name": "A", "components": [{"type": "Spring", "coils": 51}]}]})",
            "A.Spring.coils", "the value 51 is outside the allowed range 1..50"},
        BadCase{
            "huge_number_for_a_range", "scenes/s.json",
            R"({"scene": "S", "objects": [{"name": "A", "components": [{"type": "Spring", "stiffness": 1e30}]}]})",
            "A.Spring.stiffness", "the value 1e+30 is outside the allowed range 0.001..100"},
        BadCase{
            "vector_axis_out_of_range", "scenes/s.json",
            R"({"scene": "S", "objects": [{"name": "A", "components": [{"type": "Spring", "rest": [1, -2, 1]}]}]})",
            "A.Spring.rest[1]", "the value -2 is outside the allowed range 0..10"},
        BadCase{
            "list_item_out_of_range", "scenes/s.json",
            R"({"scene": "S", "objects": [{"name": "A", "components": [{"type": "Spring", "stops": [0.5, 3]}]}]})",
            "A.Spring.stops[1]", "the value 3 is outside the allowed range 0..1"},
        BadCase{
            "inherited_range", "scenes/s.json",
            R"({"scene": "S", "objects": [{"name": "A", "components": [{"type": "StiffSpring", "coils": 0}]}]})",
            "A.StiffSpring.coils", "the value 0 is outside the allowed range 1..50"},
        BadCase{
            "range_in_an_instance", "scenes/s.json",
            R"({"scene": "S", "objects": [{"instance": "templates/spring.json", "name": "B", "components": [{"type": "Spring", "coils": -1}]}]})",
            "B.Spring.coils", "the value -1 is outside the allowed range 1..50"},
        BadCase{
            "empty_list", "scenes/s.json",
            R"({"scene": "S", "objects": [{"name": "A", "components": [{"type": "Spring", "names": []}]}]})",
            "A.Spring.names", "is empty"},
        BadCase{
            "whole_component_check", "scenes/s.json",
            R"({"scene": "S", "objects": [{"name": "A", "components": [{"type": "Spring", "minLength": 2}]}]})",
            "A.Spring", "minLength: is above maxLength"},
        BadCase{"zero_scale", "scenes/s.json",
                R"({"scene": "S", "objects": [{"name": "A", "scale": [1, 0, 1]}]})", "A.scale[1]",
                "the value 0 is outside the allowed range 0.001..1000"},
        BadCase{"far_position", "scenes/s.json",
                R"({"scene": "S", "objects": [{"name": "A", "position": [1e30, 0, 0]}]})",
                "A.position[0]", "outside the allowed range -100000..100000"},
        BadCase{"huge_rotation", "scenes/s.json",
                R"({"scene": "S", "objects": [{"name": "A", "rotation": [0, 1e9, 0]}]})",
                "A.rotation[1]", "outside the allowed range -360..360"},
        BadCase{"binary_garbage", "routes/g.json", "\x01\xff\xfe\x00junk", "", "malformed JSON"},
        BadCase{"truncated", "routes/t.json", R"({"asset": "Route", "points": [{"label": )",
                "line 1", "malformed JSON"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

// A refused value is one problem: the field keeps its default rather than being read
// anyway, and the whole-component check does not pile on.
TEST_F(DataFolder, AValueOutsideItsRangeIsOneProblemAndLeavesTheDefault) {
  // Both values are wrong on their own: coils is above 50 and also too large for an int, and
  // minLength 5 is above the default maxLength of 1. Exactly one problem therefore shows that the
  // integer reader and Validate both stayed silent after the range refusal.
  Write("scenes/s.json", R"({"scene": "S", "objects": [{"name": "A", "components": [
      {"type": "Spring", "coils": 3000000000, "minLength": 5}]}]})");
  AssetLibrary library(world, root);
  EXPECT_FALSE(library.CheckScene("scenes/s.json"));
  std::string all;
  for (const DataProblem& p : library.Problems()) all += p.ToString() + "\n";
  ASSERT_EQ(library.Problems().size(), 1u) << all;
  EXPECT_EQ(
      library.Problems()[0].ToString(),
      "scenes/s.json: A.Spring.coils: the value 3000000000 is outside the allowed range 1..50");
}

// The range check walks only as deep as a field's numbers can be; a list nested thousands
// deep is the wrong shape, reported by the field's reader, not a stack overflow.
TEST_F(DataFolder, ADeeplyNestedValueForARangedFieldIsTheWrongShape) {
  // Brackets only, 20000 deep but balanced, so the text is well-formed JSON and the fault lies in
  // its shape.
  const std::string deep = std::string(20000, '[') + std::string(20000, ']');
  Write("scenes/s.json", R"({"scene": "S", "objects": [{"name": "A", "components": [
      {"type": "Spring", "stops": )" +
                             deep + "}]}]}");
  AssetLibrary library(world, root);
  EXPECT_FALSE(library.CheckScene("scenes/s.json"));
  bool named = false;
  // Compares just the start of the path, since a reader may add item indices after the field's
  // name.
  for (const DataProblem& p : library.Problems()) named |= p.field.starts_with("A.Spring.stops");
  EXPECT_TRUE(named);
}

// Shows that ranges include their end points, and that what is read at a limit arrives unchanged.
TEST_F(DataFolder, ValuesAtTheEdgesOfTheirRangesAreRead) {
  // Scale uses both ends of 0.001..1000, stiffness sits at its maximum, coils at its minimum, and
  // rest at both 0 and 10. The empty stops list and the equal lengths must pass too.
  Write("scenes/s.json", R"({"scene": "S", "objects": [{"name": "A", "scale": [0.001, 1000, 1],
      "components": [{"type": "Spring", "stiffness": 100, "coils": 1, "rest": [0, 10, 5],
                      "stops": [], "minLength": 1, "maxLength": 1}]}]})");
  AssetLibrary library(world, root);
  ASSERT_TRUE(library.BuildScene("scenes/s.json"));
  ASSERT_TRUE(library.Problems().empty()) << library.Problems()[0].ToString();
  const Spring* spring = world.FindByName("A")->Get<Spring>();
  ASSERT_NE(spring, nullptr);
  EXPECT_EQ(spring->stiffness, 100);
  EXPECT_EQ(spring->coils, 1);
  EXPECT_EQ(spring->rest, Vec3(0, 10, 5));
}

// The palette is loaded successfully first, so the later requests for a Route also check that the
// kind is compared for a file the library has already read.
TEST_F(DataFolder, AReferenceToAFileOfAnotherKindNamesBothFiles) {
  Write("a/colours.json", R"({"asset": "Palette", "colors": ["#ff0000"]})");
  Write("routes/r.json", R"({"asset": "Route", "next": "a/colours.json"})");
  AssetLibrary library(world, root);
  ASSERT_TRUE(library.Asset<Palette>("a/colours.json"));
  EXPECT_EQ(library.Asset<Route>("routes/r.json"), nullptr);
  EXPECT_EQ(library.Asset<Route>("a/colours.json"), nullptr) << "asked directly, too";
  std::string all;
  for (const DataProblem& p : library.Problems()) all += p.ToString() + "\n";
  // Two problems are expected: one at the file of the wrong kind, and one at the field that refers
  // to it.
  EXPECT_NE(all.find("a/colours.json: asset: is a Palette where a Route is expected"),
            std::string::npos)
      << all;
  EXPECT_NE(all.find("routes/r.json: next: the Route asset \"a/colours.json\" could not be read"),
            std::string::npos)
      << all;
}

TEST_F(DataFolder, AnEmptyFolderOrOneWithoutItsSceneListIsAProblem) {
  {
    // This library lives in its own block, so the second half starts with a new one that has not
    // yet looked for the scene list.
    AssetLibrary library(world, root);
    const auto problems = library.ValidateAll();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].ToString(), "scenes/scenes.json: file not found in " + root.string());
  }
  // The first entry does not exist; the second is written below as a valid Route, which is still
  // not a scene.
  Write("scenes/scenes.json",
        R"({"asset": "SceneList", "scenes": ["scenes/none.json", "routes/r.json"]})");
  Write("routes/r.json", R"({"asset": "Route"})");
  AssetLibrary library(world, root);
  std::string all;
  for (const DataProblem& p : library.ValidateAll()) all += p.ToString() + "\n";
  EXPECT_NE(
      all.find("scenes/scenes.json: scenes[0]: the scene \"scenes/none.json\" could not be read"),
      std::string::npos)
      << all;
  EXPECT_NE(all.find("routes/r.json: not a scene file"), std::string::npos) << all;
  // Counts the scene list and the route; the missing scenes/none.json is not counted.
  EXPECT_EQ(library.FilesChecked(), 2u);
}

// The program loads scenes by build index; a scene list that names other scenes there
// would start (or play) the wrong one, so it is refused with the list's entry.
struct SceneListCase {
  const char* name;
  // Spliced into the scene list file as raw JSON, so it must be a complete array.
  const char* scenes;                 // the list, JSON
  std::vector<std::string> problems;  // every problem ValidateAll reports
};

class SceneLists : public DataFolder, public ::testing::WithParamInterface<SceneListCase> {};

// Compares the full set of problems, so an extra report fails the test just as a missing one does.
TEST_P(SceneLists, NameTheRequiredScenesAtTheirIndices) {
  const SceneListCase& c = GetParam();
  Write("scenes/start.json", R"({"scene": "Startup", "objects": []})");
  Write("scenes/play.json", R"({"scene": "Game", "objects": []})");
  Write("scenes/tools.json", R"({"scene": "Debug", "objects": []})");
  // The name is a number, so this file is faulty in every case, whether or not the list names it.
  // That is why its problem appears in each expected list.
  Write("scenes/unnamed.json", R"({"scene": 7, "objects": []})");
  Write("scenes/scenes.json", std::string(R"({"asset": "SceneList", "scenes": )") + c.scenes + "}");
  AssetLibrary library(world, root);
  // The position in this list is the build index: Startup 0, Game 1, Debug 2. It is set before
  // ValidateAll, which does the comparing.
  library.RequireScenes({"Startup", "Game", "Debug"});
  std::vector<std::string> problems;
  for (const DataProblem& p : library.ValidateAll()) problems.push_back(p.ToString());
  std::vector<std::string> expected = c.problems;
  // Both sides are sorted, so the order of reports does not matter here.
  std::sort(problems.begin(), problems.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(problems, expected);
}

// Leaving a scene out shifts those after it: with Game missing, Debug lands at index 1, and index
// 2 is reported as absent because the list has just two entries. Entries past the required three
// are allowed and may repeat a scene. A listed scene that cannot be read gives that one problem,
// without a second about the wrong name.
INSTANTIATE_TEST_SUITE_P(
    Required, SceneLists,
    ::testing::Values(
        SceneListCase{
            "AllInOrder",
            R"(["scenes/start.json", "scenes/play.json", "scenes/tools.json"])",
            {"scenes/unnamed.json: scene: expected the scene's name (a non-empty string)"}},
        SceneListCase{
            "MoreAfterThem",
            R"(["scenes/start.json", "scenes/play.json", "scenes/tools.json",
                          "scenes/play.json"])",
            {"scenes/unnamed.json: scene: expected the scene's name (a non-empty string)"}},
        SceneListCase{
            "GameSceneLeftOut",
            R"(["scenes/start.json", "scenes/tools.json"])",
            {"scenes/unnamed.json: scene: expected the scene's name (a non-empty string)",
             "scenes/scenes.json: scenes[1]: the scene \"scenes/tools.json\" is the Debug scene, "
             "where build index 1 needs the Game scene",
             "scenes/scenes.json: scenes: names 2 scene(s), where build index 2 needs the Debug "
             "scene"}},
        SceneListCase{
            "StartupSceneLeftOut",
            R"(["scenes/play.json", "scenes/tools.json"])",
            {"scenes/unnamed.json: scene: expected the scene's name (a non-empty string)",
             "scenes/scenes.json: scenes[0]: the scene \"scenes/play.json\" is the Game scene, "
             "where build index 0 needs the Startup scene",
             "scenes/scenes.json: scenes[1]: the scene \"scenes/tools.json\" is the Debug scene, "
             "where build index 1 needs the Game scene",
             "scenes/scenes.json: scenes: names 2 scene(s), where build index 2 needs the Debug "
             "scene"}},
        SceneListCase{
            "DebugSceneLeftOut",
            R"(["scenes/start.json", "scenes/play.json"])",
            {"scenes/unnamed.json: scene: expected the scene's name (a non-empty string)",
             "scenes/scenes.json: scenes: names 2 scene(s), where build index 2 needs the Debug "
             "scene"}},
        SceneListCase{
            "TwoSwapped",
            R"(["scenes/start.json", "scenes/tools.json", "scenes/play.json"])",
            {"scenes/unnamed.json: scene: expected the scene's name (a non-empty string)",
             "scenes/scenes.json: scenes[1]: the scene \"scenes/tools.json\" is the Debug scene, "
             "where build index 1 needs the Game scene",
             "scenes/scenes.json: scenes[2]: the scene \"scenes/play.json\" is the Game scene, "
             "where build index 2 needs the Debug scene"}},
        SceneListCase{
            "ASceneWithoutAName",
            R"(["scenes/start.json", "scenes/unnamed.json", "scenes/tools.json"])",
            {"scenes/unnamed.json: scene: expected the scene's name (a non-empty string)",
             "scenes/scenes.json: scenes[1]: the scene \"scenes/unnamed.json\" could not be "
             "read"}}),
    [](const ::testing::TestParamInfo<SceneListCase>& info) {
      // Case names end up in the test's name, so they must be unique and contain no spaces.
      return std::string(info.param.name);
    });

// A build index in any file (scene or template, read before or after the list by name
// order) is checked against the scene list's length.
TEST_F(DataFolder, ABuildIndexMustBeOneTheSceneListNames) {
  // Two scenes make 0 and 1 the valid indices, so 2 is the first one past the end. By name order
  // a_splash.json comes before scenes.json, and z_game.json and the template come after it.
  Write("scenes/scenes.json",
        R"({"asset": "SceneList", "scenes": ["scenes/a_splash.json", "scenes/z_game.json"]})");
  Write("scenes/a_splash.json", R"({"scene": "Splash", "objects": [
      {"name": "Next", "components": [{"type": "SceneTimer", "sceneIndex": 1}]},
      {"name": "Past", "components": [{"type": "SceneTimer", "sceneIndex": 2}]}]})");
  Write("scenes/z_game.json", R"({"scene": "Game", "objects": []})");
  Write(
      "templates/timer.json",
      R"({"template": {"name": "Timer", "components": [{"type": "SceneTimer", "sceneIndex": 9}]}})");
  AssetLibrary library(world, root);
  std::vector<std::string> problems;
  for (const DataProblem& p : library.ValidateAll()) problems.push_back(p.ToString());
  // Unlike the scene list cases, this compares without sorting, so the order of reports is part of
  // what is checked. The last entry is a follow-on: the bad index makes a_splash.json fail, and
  // the list then cannot use it.
  EXPECT_EQ(problems,
            (std::vector<std::string>{
                "scenes/a_splash.json: Past.SceneTimer.sceneIndex: there is no scene at build "
                "index 2 (the scene list names 2)",
                "templates/timer.json: Timer.SceneTimer.sceneIndex: there is no scene at build "
                "index 9 (the scene list names 2)",
                "scenes/scenes.json: scenes[0]: the scene \"scenes/a_splash.json\" could not be "
                "read"}));
}

// The kind of file has to be checked before it is opened or read; otherwise this test would hang
// rather than fail.
TEST_F(DataFolder, FilesThatAreNotRegularFilesAreRefusedWithoutWaiting) {
  Write("scenes/scenes.json", R"({"asset": "SceneList", "scenes": ["scenes/s.json"]})");
  fs::create_directories(root / "scenes");
  ASSERT_EQ(::mkfifo((root / "scenes/s.json").c_str(), 0600), 0);  // opening it would block
  // The problem must describe what the link leads to, a device, and not the link itself.
  fs::create_symlink("/dev/zero", root / "routes.json");           // reading it would never end
  AssetLibrary library(world, root);
  std::string all;
  for (const DataProblem& p : library.ValidateAll()) all += p.ToString() + "\n";
  EXPECT_NE(all.find("scenes/s.json: cannot be read: it is a named pipe, not a regular file"),
            std::string::npos)
      << all;
  EXPECT_NE(all.find("routes.json: cannot be read: it is a device, not a regular file"),
            std::string::npos)
      << all;
}

TEST_F(DataFolder, AFileOverTheSizeLimitIsRefusedBeforeItIsRead) {
  // One byte over the limit. The content is all spaces, which is not valid JSON, so a size message
  // instead of a parse error shows that the size was checked first.
  Write("routes/huge.json", std::string(kDataFileLimit + 1, ' '));
  AssetLibrary library(world, root);
  EXPECT_EQ(library.Asset<Route>("routes/huge.json"), nullptr);
  ASSERT_EQ(library.Problems().size(), 1u);
  EXPECT_EQ(library.Problems()[0].ToString(),
            "routes/huge.json: cannot be read: it is larger than the limit of " +
                std::to_string(kDataFileLimit) + " bytes");
}

// The name and speed are valid and hits alone is wrong, yet the whole template must come back
// null. The failure is remembered, so the second request adds no problem and the count stays at 1.
TEST_F(DataFolder, AFailedFileGivesNothingHalfRead) {
  Write(
      "templates/half.json",
      R"({"template": {"name": "Half", "components": [{"type": "Mover", "speed": 3, "hits": "x"}]}})");
  AssetLibrary library(world, root);
  EXPECT_EQ(library.Template("templates/half.json"), nullptr);
  EXPECT_EQ(library.Template("templates/half.json"), nullptr)
      << "and it is not re-read with a second report";
  EXPECT_EQ(library.Problems().size(), 1u);
}

}  // namespace
}  // namespace ql

namespace ql {
namespace {

// One bad file must not bury the reader: its follow-ons are counted, not listed, the same text
// in several files is one line, and the list stops with a count of what it left out.
TEST(ProblemSummary, ListsRootsOnceCountsFollowOnsAndStops) {
  // Each entry gives file, field, message and, for a follow-on, the file whose failure caused it.
  // Both templates have the same field and message, so they are expected to share a line.
  std::vector<DataProblem> problems = {
      {"anim/clip.json", "tracks[0]", "unknown bone", ""},
      {"templates/a.json", "Anim", "the clip animates a bone that is not there", ""},
      {"templates/b.json", "Anim", "the clip animates a bone that is not there", ""},
      {"levels/repo.json", "bots[0]", "the template \"templates/a.json\" could not be read",
       "templates/a.json"},
      {"levels/repo.json", "bots[1]", "the template \"templates/b.json\" could not be read",
       "templates/b.json"},
      // A chain: the level fails because the repository does.
      {"levels/level_1.json", "repo", "the asset \"levels/repo.json\" could not be read",
       "levels/repo.json"},
      // A follow-on of a file with no problem of its own stands as a problem.
      {"levels/level_2.json", "x", "the template \"t.json\" could not be read", "t.json"},
  };
  // A limit of 100 is far above what seven problems can fill, so the three lines come from merging
  // and counting alone.
  const std::vector<std::string> lines = SummarizeProblems(problems, 100);
  ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "anim/clip.json: tracks[0]: unknown bone");
  // The three follow-ons are bots[0], bots[1] and the repo entry of level_1.json, which is traced
  // through repo.json back to the templates. Those caused by b.json count here too, since its
  // problem is merged into this line. The file named is the first that uses the template.
  EXPECT_EQ(lines[1],
            "templates/a.json: Anim: the clip animates a bone that is not there (also in 1 other "
            "file(s)); it caused 3 follow-on problem(s) in files that use it, named by "
            "levels/repo.json");
  EXPECT_EQ(lines[2], "levels/level_2.json: x: the template \"t.json\" could not be read");

  // The first thousand share one message across different files and merge into one line; the
  // second thousand differ in their message and stay apart, although they come from one file.
  std::vector<DataProblem> many;
  for (int i = 0; i < 1000; ++i) many.push_back({"f" + std::to_string(i) + ".json", "", "bad", ""});
  for (int i = 0; i < 1000; ++i)
    many.push_back({"g.json", "", "problem " + std::to_string(i), ""});
  // Merging leaves 1 + 1000 = 1001 lines. The first 300 are kept and one closing line is added,
  // which gives 301.
  const std::vector<std::string> capped = SummarizeProblems(many, 300);
  ASSERT_EQ(capped.size(), 301u);
  EXPECT_EQ(capped[0], "f0.json: bad (also in 999 other file(s))");
  // 1001 - 300 = 701: the count is of merged lines left out, not of the 2000 problems passed in.
  EXPECT_EQ(capped.back(), "... and 701 more problem(s) not listed");
}

}  // namespace
}  // namespace ql
