// Start-up components: each acts once, on its first frame, to connect the game to the
// publisher's services.
#pragma once

#include "engine/core/world.h"
#include "game/runtime/kestrel_sdk.h"

namespace ql {

// Initialises the analytics service client.
class GameSDKInitialize : public Component {
 public:
  void Start() override { AnalyticsClient::Initialize(); }
};

// Shows the banner advert.
class KestrelInit : public Component {
 public:
  void Start() override { KestrelSdk::ShowBanner(); }
};

// Shows the privacy-settings button only where privacy rules apply to the player.
class KestrelSettingsHandler : public Component {
 public:
  Ref<SceneObject> gdprBtn;
  void Start() override {
    Ref<SceneObject> button = gdprBtn;
    KestrelSdk::RequestGdprApplicability([button](bool applies) {
      if (SceneObject* b = button.Get()) b->SetActive(applies);
    });
  }
  static void DeclareFields(FieldList<KestrelSettingsHandler>& f) {
    f.Add("gdprBtn", &KestrelSettingsHandler::gdprBtn);
  }
};

// The privacy button: opens the privacy settings ("HandleClick" from a button binding).
class GDPRBtn : public Component {
 public:
  void HandleClick() { KestrelSdk::ShowGDPRSettings(); }
  bool ReceiveCall(std::string_view operation, const std::vector<std::string>&) override {
    if (operation != "HandleClick") return false;
    HandleClick();
    return true;
  }
};

// Asks for 60 frames per second.
class FrameRate : public Component {
 public:
  void Start() override { GetWorld().SetTargetFrameRate(60); }
};

}  // namespace ql
