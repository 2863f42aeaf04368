// KestrelSdk: the facade through which the game reaches the publisher's services (adverts,
// analytics, consent, cohorts, cross promotion). Every call and its arguments go to the
// trace. What answers the calls is a PublisherServices object: by default the simulated
// services below (no real adverts), configured by the program's options and by tests.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/callback_list.h"

namespace ql {

using EventProperties = std::map<std::string, std::string>;

class PublisherServices {
 public:
  virtual ~PublisherServices() = default;
  virtual std::string GetPlayerCohort() = 0;
  virtual void SetPlayerCohort(const std::string& cohortName) = 0;
  virtual void ShowCohortDebugMenu() = 0;
  virtual void OnGameStarted(const std::string& levelNumber) = 0;
  virtual void OnGameFinished(bool levelComplete, double score, const std::string& levelNumber) = 0;
  virtual void TrackCustomEvent(const std::string& eventName) = 0;
  virtual bool IsInterstitialAvailable() = 0;
  virtual void ShowInterstitial(std::function<void()> onComplete) = 0;
  virtual bool IsRewardedVideoAvailable() = 0;
  virtual void ShowRewardedVideo(std::function<void(bool)> onComplete) = 0;
  virtual void ShowCrossPromo() = 0;
  virtual void HideCrossPromo() = 0;
  virtual void ShowBanner() = 0;
  virtual void RequestGdprApplicability(std::function<void(bool)> callback) = 0;
  virtual void ShowGDPRSettings(std::function<void()> onSettingsClosed) = 0;
  // The analytics service client.
  virtual void InitializeAnalytics() = 0;
  virtual void SetCustomDimension01(const std::string& value) = 0;

  // Raised whenever a rewarded video finishes loading.
  CallbackList<bool> rewardedVideoLoaded;
};

// What the simulated services answer. Headless, adverts complete at once; a windowed driver
// may install a presenter that shows a panel and calls done when it closes.
struct PublisherSettings {
  std::string cohort;
  bool adsEnabled = true;              // --no-ads turns interstitials off
  bool rewardedAvailable = true;       // --rv-unavailable
  bool rewardedWatched = true;         // --rv-skipped: the player closes videos early
  bool gdprApplies = false;            // --gdpr
  std::filesystem::path analyticsLog;  // JSON lines; empty: no log file
  // Where a cohort forced by SetPlayerCohort (the debug menu) is kept for later runs; an
  // explicit cohort option wins over it. Empty: not kept.
  std::filesystem::path forcedCohortFile;
};

class SimulatedPublisher : public PublisherServices {
 public:
  enum class AdKind {
    Interstitial,
    RewardedVideo,
    CrossPromo,
    Banner,
    PrivacySettings,
    CohortMenu
  };
  using Presenter = std::function<void(AdKind kind, std::function<void()> done)>;

  explicit SimulatedPublisher(PublisherSettings settings = {});
  PublisherSettings& Settings() { return settings_; }
  void SetPresenter(Presenter presenter) { presenter_ = std::move(presenter); }
  // Takes away what the presenter shows for the cross promotion (HideCrossPromo).
  void SetCrossPromoHider(std::function<void()> hider) { crossPromoHider_ = std::move(hider); }
  // Marks a rewarded video as (un)available and tells the subscribers when one loaded.
  void SetRewardedAvailable(bool available);

  std::string GetPlayerCohort() override { return settings_.cohort; }
  void SetPlayerCohort(const std::string& cohortName) override;
  // Reads a cohort kept by an earlier run, if any; returns whether there was one.
  bool LoadForcedCohort();
  void ShowCohortDebugMenu() override;
  void OnGameStarted(const std::string& levelNumber) override;
  void OnGameFinished(bool levelComplete, double score, const std::string& levelNumber) override;
  void TrackCustomEvent(const std::string& eventName) override;
  bool IsInterstitialAvailable() override { return settings_.adsEnabled; }
  void ShowInterstitial(std::function<void()> onComplete) override;
  bool IsRewardedVideoAvailable() override { return settings_.rewardedAvailable; }
  void ShowRewardedVideo(std::function<void(bool)> onComplete) override;
  void ShowCrossPromo() override;
  void HideCrossPromo() override {
    if (crossPromoHider_) crossPromoHider_();
  }
  void ShowBanner() override;
  void RequestGdprApplicability(std::function<void(bool)> callback) override;
  void ShowGDPRSettings(std::function<void()> onSettingsClosed) override;
  void InitializeAnalytics() override;
  void SetCustomDimension01(const std::string& value) override;

 private:
  void Present(AdKind kind, std::function<void()> done);
  void Append(const std::string& line);

  PublisherSettings settings_;
  Presenter presenter_;
  std::function<void()> crossPromoHider_;
};

class KestrelSdk {
 public:
  // Replaces the services behind the facade (tests, the program). Null restores the default.
  static void SetServices(std::shared_ptr<PublisherServices> services);
  static PublisherServices& Services();

  static std::string GetPlayerCohort();
  static void SetPlayerCohort(const std::string& cohortName);
  static void ShowCohortDebugMenu();
  static void OnGameStarted(const std::string& levelNumber,
                            const EventProperties& eventProperties = {},
                            const EventProperties& eventContextProperties = {});
  static void OnGameFinished(bool levelComplete, double score, const std::string& levelNumber,
                             const EventProperties& eventProperties = {},
                             const EventProperties& eventContextProperties = {});
  static void TrackCustomEvent(const std::string& eventName,
                               const EventProperties& eventProperties = {},
                               const std::string& type = {},
                               const std::vector<std::string>& analyticsProviders = {},
                               const EventProperties& eventContextProperties = {});
  static bool IsInterstitialAvailable();
  static void ShowInterstitial(std::function<void()> onComplete, bool ignoreConditions = false,
                               const std::string& interstitialType = {});
  static bool IsRewardedVideoAvailable();
  template <class T>
  static void SubscribeOnRewardedVideoLoaded(T* listener,
                                             void (T::*onRewardedVideoLoadComplete)(bool)) {
    Services().rewardedVideoLoaded.Add(listener, onRewardedVideoLoadComplete);
  }
  template <class T>
  static void UnSubscribeOnRewardedVideoLoaded(T* listener,
                                               void (T::*onRewardedVideoLoadComplete)(bool)) {
    Services().rewardedVideoLoaded.Remove(listener, onRewardedVideoLoadComplete);
  }
  static void ShowRewardedVideo(std::function<void(bool)> onComplete,
                                const std::string& rewardedType = {});
  static void ShowCrossPromo(std::function<void()> onSuccess = {},
                             std::function<void()> onFailure = {});
  static void HideCrossPromo();
  static void ShowBanner(std::function<void()> onBannerDisplayed = {});
  static void RequestGdprApplicability(std::function<void(bool)> callback);
  static void ShowGDPRSettings(std::function<void()> onSettingsClosed = {});
};

// The analytics service client, reached through the same services.
struct AnalyticsClient {
  static void Initialize();
  static void SetCustomDimension01(const std::string& value);
};

}  // namespace ql
