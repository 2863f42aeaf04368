/*
 * Routes the static facade calls to one shared services object and implements the simulated
 * services that fill its place by default. Commands are traced and then forwarded; queries are
 * forwarded first, so that the trace record can hold the answer. In the simulated services,
 * gameplay events become JSON lines through Append, while adverts and panels go through Present,
 * which hands them to the installed presenter or finishes them on the spot. Callbacks may
 * therefore run before the Show call returns, and callers must be ready for that.
 */
#include "game/runtime/kestrel_sdk.h"

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/json_io.h"
#include "engine/core/log.h"
#include "engine/core/output_file.h"
#include "engine/core/trace.h"
#include "engine/platform/storage.h"

namespace ql {
namespace {

// The function-local static is built on first use, so the slot is ready whichever code asks for it
// first.
std::shared_ptr<PublisherServices>& Slot() {
  static std::shared_ptr<PublisherServices> services;
  return services;
}

// The call name is merged into the arguments, so an argument keyed "call" would be overwritten.
void TraceCall(const char* call, nlohmann::json args = nlohmann::json::object()) {
  if (!Trace::Enabled()) return;
  args["call"] = call;
  Trace::Record("publisher", args);
}

}  // namespace

SimulatedPublisher::SimulatedPublisher(PublisherSettings settings)
    : settings_(std::move(settings)) {}

// Without a presenter, done runs before this returns. A presenter takes over done and must call it
// when its panel closes, or the waiting flow never resumes. It may be empty, as for the banner, so
// a presenter has to test it first.
void SimulatedPublisher::Present(AdKind kind, std::function<void()> done) {
  if (presenter_) {
    presenter_(kind, std::move(done));
  } else if (done) {
    done();
  }
}

// Callers pass compact JSON, in which line breaks inside strings are escaped, so a record stays on
// one line.
void SimulatedPublisher::Append(const std::string& line) {
  if (settings_.analyticsLog.empty()) return;
  // Opened per record and flushed: a crash never loses what was already reported. Never
  // through a link or onto a pipe (which would block the game); a log that cannot take records
  // turns analytics off for the run, with one warning, and play goes on.
  std::string error;
  std::FILE* file = OpenOutputFile(settings_.analyticsLog, OutputMode::Append, error);
  if (!file) {
    Log::Warning("Cannot append to the analytics log {} ({}); analytics are off for this run",
                 settings_.analyticsLog.string(), error);
    // The empty path is the off switch tested at the top, so later calls return without a second
    // warning. It is cleared last because the warning prints it.
    settings_.analyticsLog.clear();
    return;
  }
  std::fputs(line.c_str(), file);
  std::fputc('\n', file);
  std::fclose(file);
  platform::PersistStorage();
}

void SimulatedPublisher::SetRewardedAvailable(bool available) {
  // Compared before the setting is overwritten, so only a change from false to true counts as a
  // load; passing true twice in a row notifies once at most. The new value is stored before the
  // notification, so a subscriber that asks for availability sees true.
  const bool loaded = available && !settings_.rewardedAvailable;
  settings_.rewardedAvailable = available;
  if (loaded) rewardedVideoLoaded.Invoke(true);
}

void SimulatedPublisher::SetPlayerCohort(const std::string& cohortName) {
  // The cohort in memory changes first, so a failed write affects later runs but not this one.
  settings_.cohort = cohortName;
  if (settings_.forcedCohortFile.empty()) return;
  // Written whole to a temporary file and renamed, so a crash never leaves half a name.
  const std::filesystem::path temp = settings_.forcedCohortFile.string() + ".tmp";
  std::FILE* file = std::fopen(temp.c_str(), "w");
  if (!file) {
    Log::Warning("Cannot keep the forced cohort in {}", settings_.forcedCohortFile.string());
    return;
  }
  const bool written = std::fputs(nlohmann::json{{"cohort", cohortName}}.dump().c_str(), file) >= 0;
  // fclose stands first in the test so that the file is closed even when the write failed. It also
  // reports errors that surface only when the buffer is flushed, such as a full disk. Either
  // failure returns before the rename, leaving an earlier cohort file as it was.
  if (std::fclose(file) != 0 || !written) {
    Log::Warning("Cannot keep the forced cohort in {}", settings_.forcedCohortFile.string());
    return;
  }
  std::error_code ec;
  std::filesystem::rename(temp, settings_.forcedCohortFile, ec);
  if (!ec) platform::PersistStorage();
  if (ec)
    Log::Warning("Cannot keep the forced cohort in {}: {}", settings_.forcedCohortFile.string(),
                 ec.message());
}

bool SimulatedPublisher::LoadForcedCohort() {
  if (settings_.forcedCohortFile.empty()) return false;
  std::string text, error;
  const FileReadError read =
      ReadRegularFile(settings_.forcedCohortFile, kSmallFileLimit, text, error);
  // A missing file is the ordinary case and passes silently. An unreadable file, bad JSON or the
  // lack of a string "cohort" gives a warning instead. Either way the cohort already in the
  // settings stays.
  if (read == FileReadError::Missing) return false;
  nlohmann::json json;
  std::optional<std::string> cohort;
  if (read == FileReadError::None && ParseJsonText(text, json, error))
    cohort = StringMember(json, "cohort");
  if (!cohort) {
    Log::Warning("Ignoring the damaged forced-cohort file {}{}",
                 settings_.forcedCohortFile.string(), error.empty() ? "" : ": " + error);
    return false;
  }
  settings_.cohort = *cohort;
  return true;
}

void SimulatedPublisher::ShowCohortDebugMenu() {
  Present(AdKind::CohortMenu, {});
}

void SimulatedPublisher::OnGameStarted(const std::string& levelNumber) {
  Append(nlohmann::json{{"event", "level_start"}, {"level", levelNumber}}.dump());
}

void SimulatedPublisher::OnGameFinished(bool levelComplete, double score,
                                        const std::string& levelNumber) {
  // For example, (true, 12.5, "3") gives
  // {"complete":true,"event":"level_end","level":"3","score":12.5}: the library sorts the keys,
  // and the level stays a string.
  Append(nlohmann::json{
      {"event", "level_end"}, {"level", levelNumber}, {"complete", levelComplete}, {"score", score}}
             .dump());
}

void SimulatedPublisher::TrackCustomEvent(const std::string& eventName) {
  Append(nlohmann::json{{"event", "custom"}, {"name", eventName}}.dump());
}

void SimulatedPublisher::ShowInterstitial(std::function<void()> onComplete) {
  // The flow resumes only in onComplete, so it is called once whether or not an advert shows.
  if (!settings_.adsEnabled) {
    if (onComplete) onComplete();
    return;
  }
  Present(AdKind::Interstitial, std::move(onComplete));
}

void SimulatedPublisher::ShowRewardedVideo(std::function<void(bool)> onComplete) {
  // With no video available the caller hears false at once, and subscribers are not notified.
  if (!settings_.rewardedAvailable) {
    if (onComplete) onComplete(false);
    return;
  }
  // Read when the video starts, so changing the setting while a panel is open does not alter this
  // video's result.
  const bool watched = settings_.rewardedWatched;
  Present(AdKind::RewardedVideo, [this, watched, onComplete = std::move(onComplete)] {
    if (onComplete) onComplete(watched);
    rewardedVideoLoaded.Invoke(true);  // the next video is ready at once
  });
}

void SimulatedPublisher::ShowCrossPromo() {
  Present(AdKind::CrossPromo, {});
}
void SimulatedPublisher::ShowBanner() {
  Present(AdKind::Banner, {});
}

void SimulatedPublisher::RequestGdprApplicability(std::function<void(bool)> callback) {
  if (callback) callback(settings_.gdprApplies);
}

void SimulatedPublisher::ShowGDPRSettings(std::function<void()> onSettingsClosed) {
  Present(AdKind::PrivacySettings, std::move(onSettingsClosed));
}

void SimulatedPublisher::InitializeAnalytics() {
  Append(nlohmann::json{{"event", "initialize"}}.dump());
}

void SimulatedPublisher::SetCustomDimension01(const std::string& value) {
  Append(nlohmann::json{{"event", "dimension"}, {"index", 1}, {"value", value}}.dump());
}

// Subscriptions to rewardedVideoLoaded live in the services object and do not move to its
// replacement, so install the services before listeners subscribe. Null only empties the slot; the
// next Services() call fills it.
void KestrelSdk::SetServices(std::shared_ptr<PublisherServices> services) {
  Slot() = std::move(services);
}

// The reference lasts only as long as something owns the object, so fetch it anew for each call
// instead of keeping it across SetServices.
PublisherServices& KestrelSdk::Services() {
  auto& slot = Slot();
  if (!slot) slot = std::make_shared<SimulatedPublisher>();
  return *slot;
}

std::string KestrelSdk::GetPlayerCohort() {
  std::string cohort = Services().GetPlayerCohort();
  TraceCall("GetPlayerCohort", {{"result", cohort}});
  return cohort;
}

void KestrelSdk::SetPlayerCohort(const std::string& cohortName) {
  TraceCall("SetPlayerCohort", {{"cohortName", cohortName}});
  Services().SetPlayerCohort(cohortName);
}

void KestrelSdk::ShowCohortDebugMenu() {
  TraceCall("ShowCohortDebugMenu");
  Services().ShowCohortDebugMenu();
}

void KestrelSdk::OnGameStarted(const std::string& levelNumber, const EventProperties&,
                               const EventProperties&) {
  TraceCall("OnGameStarted", {{"levelNumber", levelNumber}});
  Services().OnGameStarted(levelNumber);
}

void KestrelSdk::OnGameFinished(bool levelComplete, double score, const std::string& levelNumber,
                                const EventProperties&, const EventProperties&) {
  TraceCall("OnGameFinished",
            {{"levelComplete", levelComplete}, {"score", score}, {"levelNumber", levelNumber}});
  Services().OnGameFinished(levelComplete, score, levelNumber);
}

void KestrelSdk::TrackCustomEvent(const std::string& eventName, const EventProperties&,
                                  const std::string& type,
                                  const std::vector<std::string>& analyticsProviders,
                                  const EventProperties&) {
  // The type and providers go to the trace only; the services receive just the event name.
  TraceCall("TrackCustomEvent",
            {{"eventName", eventName}, {"type", type}, {"analyticsProviders", analyticsProviders}});
  Services().TrackCustomEvent(eventName);
}

bool KestrelSdk::IsInterstitialAvailable() {
  const bool available = Services().IsInterstitialAvailable();
  TraceCall("IsInterstitialAvailable", {{"result", available}});
  return available;
}

void KestrelSdk::ShowInterstitial(std::function<void()> onComplete, bool ignoreConditions,
                                  const std::string& interstitialType) {
  // Traced before forwarding, so records made by callbacks during the call come after this one.
  TraceCall("ShowInterstitial",
            {{"ignoreConditions", ignoreConditions}, {"interstitialType", interstitialType}});
  Services().ShowInterstitial(std::move(onComplete));
}

bool KestrelSdk::IsRewardedVideoAvailable() {
  const bool available = Services().IsRewardedVideoAvailable();
  TraceCall("IsRewardedVideoAvailable", {{"result", available}});
  return available;
}

void KestrelSdk::ShowRewardedVideo(std::function<void(bool)> onComplete,
                                   const std::string& rewardedType) {
  TraceCall("ShowRewardedVideo", {{"rewardedType", rewardedType}});
  // The wrapper records the outcome even when the caller passed no callback.
  Services().ShowRewardedVideo([onComplete = std::move(onComplete)](bool watched) {
    TraceCall("RewardedVideoClosed", {{"watched", watched}});
    if (onComplete) onComplete(watched);
  });
}

void KestrelSdk::ShowCrossPromo(std::function<void()> onSuccess, std::function<void()>) {
  TraceCall("ShowCrossPromo");
  Services().ShowCrossPromo();
  // Runs once the promotion has been requested, without waiting for its panel to close; ShowBanner
  // treats its callback the same way.
  if (onSuccess) onSuccess();
}

void KestrelSdk::HideCrossPromo() {
  TraceCall("HideCrossPromo");
  Services().HideCrossPromo();
}

void KestrelSdk::ShowBanner(std::function<void()> onBannerDisplayed) {
  TraceCall("ShowBanner");
  Services().ShowBanner();
  if (onBannerDisplayed) onBannerDisplayed();
}

void KestrelSdk::RequestGdprApplicability(std::function<void(bool)> callback) {
  TraceCall("RequestGdprApplicability");
  Services().RequestGdprApplicability([callback = std::move(callback)](bool applies) {
    TraceCall("GdprApplicability", {{"applies", applies}});
    if (callback) callback(applies);
  });
}

void KestrelSdk::ShowGDPRSettings(std::function<void()> onSettingsClosed) {
  TraceCall("ShowGDPRSettings");
  Services().ShowGDPRSettings(std::move(onSettingsClosed));
}

void AnalyticsClient::Initialize() {
  TraceCall("AnalyticsInitialize");
  // Goes through the facade's slot, so SetServices redirects the analytics client as well.
  KestrelSdk::Services().InitializeAnalytics();
}

void AnalyticsClient::SetCustomDimension01(const std::string& value) {
  TraceCall("SetCustomDimension01", {{"value", value}});
  KestrelSdk::Services().SetCustomDimension01(value);
}

}  // namespace ql
