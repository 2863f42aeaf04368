/*
 * Exercises the static KestrelSdk and StatsPublisher calls against a SimulatedPublisher. The
 * fixture installs that publisher as the current services object and points its analytics log at a
 * temporary directory. Tests change its settings live, then look at the callbacks' answers or read
 * back the log, which holds one JSON object a line.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "game/flow/stats_publisher.h"
#include "game/runtime/kestrel_sdk.h"

namespace ql {
namespace {
namespace fs = std::filesystem;

struct Publisher : ::testing::Test {
  fs::path dir;
  std::shared_ptr<SimulatedPublisher> services;
  void SetUp() override {
    // mkdtemp replaces the X's in place, so the pattern has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/ql-publisher-XXXXXX";
    dir = mkdtemp(pattern);
    PublisherSettings settings;
    settings.analyticsLog = dir / "analytics.jsonl";
    services = std::make_shared<SimulatedPublisher>(settings);
    KestrelSdk::SetServices(services);
  }
  void TearDown() override {
    // The services object is global state; unhooking it keeps this test's publisher from reaching
    // the next one.
    KestrelSdk::SetServices(nullptr);
    fs::remove_all(dir);
  }
  std::vector<nlohmann::json> Records() {
    std::vector<nlohmann::json> out;
    std::ifstream in(dir / "analytics.jsonl");
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
  }
};

TEST_F(Publisher, EmptyCohortIsSentAsNoCohortAndLevelTwelveWonIsReportedSo) {
  StatsPublisher::SetCohortInGA("");
  StatsPublisher::LevelStart(12, "Level");
  StatsPublisher::LevelSuccess(12, "Level");
  StatsPublisher::LevelFail(13, "Level");
  StatsPublisher::LogRVShownFor("SkipLevelRV");
  const auto records = Records();
  // Five calls, five records in call order. ASSERT stops here on a shortfall, before the indexing
  // below runs past the end.
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[0]["value"], "NoCohort");
  EXPECT_EQ(records[1]["level"], "Level-12");
  EXPECT_EQ(records[2]["level"], "Level-12");
  EXPECT_EQ(records[2]["complete"], true);
  EXPECT_EQ(records[2]["score"], 1.0);
  EXPECT_EQ(records[3]["complete"], false);
  EXPECT_EQ(records[4]["name"], "SkipLevelRV");
}

TEST_F(Publisher, AdvertCallbacksRunOnceWhetherOrNotAnythingShows) {
  int interstitials = 0;
  services->Settings().adsEnabled = false;
  KestrelSdk::ShowInterstitial([&] { ++interstitials; });
  services->Settings().adsEnabled = true;
  KestrelSdk::ShowInterstitial([&] { ++interstitials; });
  EXPECT_EQ(interstitials, 2);

  std::vector<bool> results;
  services->Settings().rewardedWatched = false;
  KestrelSdk::ShowRewardedVideo([&](bool watched) { results.push_back(watched); });
  services->Settings().rewardedWatched = true;
  KestrelSdk::ShowRewardedVideo([&](bool watched) { results.push_back(watched); });
  // The setting still says watched, but with no video available the callback gets false.
  services->SetRewardedAvailable(false);
  KestrelSdk::ShowRewardedVideo([&](bool watched) { results.push_back(watched); });
  EXPECT_EQ(results, (std::vector<bool>{false, true, false}));
}

TEST_F(Publisher, CohortIsFixedUntilSetAndGdprAnswersFromTheSetting) {
  services->Settings().cohort = "CheckpointRVV2";
  EXPECT_EQ(KestrelSdk::GetPlayerCohort(), "CheckpointRVV2");
  KestrelSdk::SetPlayerCohort("");
  EXPECT_EQ(KestrelSdk::GetPlayerCohort(), "");
  services->Settings().gdprApplies = true;
  bool answer = false;
  KestrelSdk::RequestGdprApplicability([&](bool applies) { answer = applies; });
  EXPECT_TRUE(answer);
}

}  // namespace
}  // namespace ql

namespace ql {
namespace {

TEST_F(Publisher, AForcedCohortIsKeptForTheNextRunAndADamagedFileIsIgnored) {
  services->Settings().forcedCohortFile = dir / "forced.json";
  KestrelSdk::SetPlayerCohort("CheckpointRVV2");
  PublisherSettings next;
  next.forcedCohortFile = dir / "forced.json";
  // A second publisher shares nothing with the first but the file, as a new run would.
  SimulatedPublisher later(next);
  EXPECT_TRUE(later.LoadForcedCohort());
  EXPECT_EQ(later.GetPlayerCohort(), "CheckpointRVV2");
  // Cut off in the middle of a key, the text is not valid JSON. The temporary stream closes at the
  // end of the statement, so the next publisher reads the finished file.
  std::ofstream(dir / "forced.json") << "{\"coh";
  SimulatedPublisher damaged(next);
  EXPECT_FALSE(damaged.LoadForcedCohort());
  EXPECT_EQ(damaged.GetPlayerCohort(), "");
}

}  // namespace
}  // namespace ql
