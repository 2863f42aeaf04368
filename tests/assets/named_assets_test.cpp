/*
 * Exercises loading assets by bare name from a resources folder, using real files in a temporary
 * directory. Each test gets a fresh folder, library and set of named assets. The tests load Look
 * assets and then read the captured log and the library's problem list, which tells a silent miss
 * from a reported failure.
 */
#include "engine/assets/named_assets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/core/log.h"

namespace ql {
namespace {
namespace fs = std::filesystem;

struct Look {
  float size = 1;
  static void DeclareFields(FieldList<Look>& f) { f.Add("size", &Look::size); }
};

struct NamedFolder : ::testing::Test {
  fs::path root;
  World world;
  std::unique_ptr<AssetLibrary> library;
  std::unique_ptr<NamedAssets> named;

  void SetUp() override {
    TypeRegistry::RegisterAsset<Look>("Look");
    // mkdtemp overwrites the X's in place with a unique suffix, so the pattern has to be a
    // writable array, not a string literal.
    char pattern[] = "/tmp/ql-named-XXXXXX";
    root = mkdtemp(pattern);
    fs::create_directories(root / "resources");
    Write("resources/Big.json", R"({"asset": "Look", "size": 3})");
    Write("resources/Broken.json", R"({"asset": "Look", "size": "huge"})");
    // A valid Look one level above resources: if "../secret" were followed it would load, so a
    // null result shows that the name itself was refused.
    Write("secret.json", R"({"asset": "Look", "size": 9})");
    library = std::make_unique<AssetLibrary>(world, root);
    named = std::make_unique<NamedAssets>(*library);
  }
  void TearDown() override { fs::remove_all(root); }
  void Write(const std::string& path, const std::string& text) {
    std::ofstream(root / path) << text;
  }
};

TEST_F(NamedFolder, LoadsByNameOnceAndAMissingNameIsQuietlyAbsent) {
  const auto big = named->Load<Look>("Big");
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->size, 3);
  EXPECT_EQ(named->Load<Look>("Big"), big) << "cached";
  LogCapture log;
  EXPECT_EQ(named->Load<Look>("Small"), nullptr);
  EXPECT_TRUE(log.Records().empty());
  EXPECT_TRUE(library->Problems().empty());
}

TEST_F(NamedFolder, ABrokenFileIsReportedAndNamesCannotLeaveTheFolder) {
  LogCapture log;
  EXPECT_EQ(named->Load<Look>("Broken"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "resources/Broken.json"));
  for (const char* name : {"../secret", "sub/Big", "/etc/passwd", "..", ""}) {
    log.Clear();
    EXPECT_EQ(named->Load<Look>(name), nullptr) << name;
    EXPECT_TRUE(log.Contains(LogLevel::Error, "is not the name of an asset")) << name;
  }
}

}  // namespace
}  // namespace ql
