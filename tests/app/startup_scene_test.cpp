// The start-up scene as the program runs it: the privacy button shows only where privacy
// rules apply, and a tap on it opens the privacy settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/program.h"

namespace ql {
namespace {
namespace fs = std::filesystem;

class PrivacyButton : public ::testing::TestWithParam<bool> {};

TEST_P(PrivacyButton, ShowsWhereRulesApplyAndOpensTheSettings) {
  const bool applies = GetParam();
  char pattern[] = "/tmp/ql-startup-XXXXXX";
  const fs::path dir = mkdtemp(pattern);
  // The button sits at the bottom right; taps have their origin at the bottom left.
  std::ofstream(dir / "taps.txt") << "0.1 445 48\n";
  ProgramOptions options;
  options.headless = true;
  options.seconds = 0.3;  // the splash hands over to the game scene at 0.5 s
  options.gdpr = applies;
  options.dataDir = QL_SOURCE_DATA_DIR;
  options.profileDir = (dir / "profile").string();
  options.tapsPath = (dir / "taps.txt").string();
  options.tracePath = (dir / "trace.jsonl").string();
  testing::internal::CaptureStdout();
  ASSERT_EQ(RunProgram(options), 0);
  testing::internal::GetCapturedStdout();
  int asked = 0, opened = 0;
  std::ifstream in(dir / "trace.jsonl");
  for (std::string line; std::getline(in, line);) {
    const nlohmann::json record = nlohmann::json::parse(line);
    if (record["kind"] != "publisher") continue;
    asked += record["data"]["call"] == "RequestGdprApplicability";
    opened += record["data"]["call"] == "ShowGDPRSettings";
  }
  EXPECT_EQ(asked, 1) << "the start-up scene asks once";
  EXPECT_EQ(opened, applies ? 1 : 0);
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Gdpr, PrivacyButton, ::testing::Bool(), [](const auto& info) {
  return info.param ? std::string("RulesApply") : std::string("RulesDoNotApply");
});

}  // namespace
}  // namespace ql
