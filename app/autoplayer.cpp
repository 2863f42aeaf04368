#include "app/autoplayer.h"

#include "app/screen_buttons.h"
#include "engine/render/render_scene.h"

namespace ql {

AutoPlayer::AutoPlayer(World& world) : world_(world) {
  sceneKey_ = world.sceneLoaded.Add([this](int index) { OnSceneLoaded(index); });
}

AutoPlayer::~AutoPlayer() {
  world_.sceneLoaded.Remove(sceneKey_);
}

void AutoPlayer::OnSceneLoaded(int index) {
  sceneStart_ = index == 1 ? world_.Time().UnscaledTime() : -1;
  phase_ = 0;
  buttonDown_ = false;
}

bool AutoPlayer::PressButtonsThatLeadOn(InputService& input) {
  constexpr std::int64_t kContact = 901;
  if (buttonDown_) {
    input.InjectUp(InputSource::Script, kContact, buttonAt_);
    buttonDown_ = false;
    return true;
  }
  const double now = world_.Time().UnscaledTime();
  if (now < nextButtonLook_) return false;
  nextButtonLook_ = now + 0.25;  // a player reads the screen, not every frame
  const auto at = FindVisibleButton(world_, {"CONTINUE", "TRY AGAIN"});
  if (!at) return false;
  buttonAt_ = *at;
  input.InjectDown(InputSource::Script, kContact, buttonAt_);
  buttonDown_ = true;
  return true;
}

void AutoPlayer::OnFrameBegin(World& world) {
  InputService* input = world.Service<InputService>();
  if (!input || sceneStart_ < 0) return;
  if (phase_ == 2) {
    PressButtonsThatLeadOn(*input);
    return;
  }
  const double since = world.Time().UnscaledTime() - sceneStart_;
  const RenderScene& scene = RenderScene::Of(world);
  const Vec2 centre = scene.ScreenWidth() > 0
                          ? Vec2(scene.ScreenWidth(), scene.ScreenHeight()) * 0.5f
                          : Vec2(270, 480);
  if (phase_ == 0 && since >= 1.0) {
    input->InjectDown(InputSource::Script, 900, centre);
    phase_ = 1;
  } else if (phase_ == 1 && since >= 1.1) {
    input->InjectUp(InputSource::Script, 900, centre);
    phase_ = 2;
  }
}

}  // namespace ql
