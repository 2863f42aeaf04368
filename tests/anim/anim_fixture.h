// Small worlds for animation tests: a data folder in /tmp read through the asset library,
// and an object with a couple of bones.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/anim/anim_types.h"
#include "engine/anim/animation_state_machine.h"
#include "engine/assets/asset_library.h"
#include "engine/core/log.h"

namespace ql::test {

namespace fs = std::filesystem;

// Each test gets its own world and its own temporary folder, so files written by one test cannot
// be seen by another.
class AnimFixture : public ::testing::Test {
 protected:
  fs::path root;
  World world;
  std::unique_ptr<AssetLibrary> library;

  void SetUp() override {
    RegisterAnimTypes();
    // mkdtemp replaces the X's in place, so the pattern must be a writable array and not a
    // literal.
    char pattern[] = "/tmp/ql-anim-XXXXXX";
    root = mkdtemp(pattern);
    library = std::make_unique<AssetLibrary>(world, root);
  }
  void TearDown() override {
    // The library goes before the folder it reads from.
    library.reset();
    fs::remove_all(root);
  }
  void Write(const std::string& path, const std::string& text) {
    fs::create_directories((root / path).parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete when Write
    // returns.
    std::ofstream(root / path) << text;
  }
  std::string Problems() const {
    std::string out;
    for (const DataProblem& p : library->Problems()) out += p.ToString() + "\n";
    return out;
  }
  std::shared_ptr<AnimationController> Controller(const std::string& path) {
    auto c = library->Asset<AnimationController>(path);
    // A failed load is reported but does not stop the test; the caller then receives null.
    EXPECT_TRUE(c) << Problems();
    if (c) {
      std::string problems;
      for (const std::string& p : c->Validate()) problems += p + "\n";
      EXPECT_EQ(problems, "");
    }
    return c;
  }
};

}  // namespace ql::test
