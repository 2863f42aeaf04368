// Reloads the game scene a while after the level ends, which starts the next level (or the
// same one after a loss): the end screens' reload in its simplest form.
#pragma once

#include "engine/core/world.h"
#include "game/runtime/event_manager.h"
#include "game/runtime/events.h"

namespace ql {

class ReloadOnGameOver : public Component {
 public:
  float delay = 2.0f;

  void OnEnable() override {
    EventManager::StartListening(Events::OnGameOver, this, &ReloadOnGameOver::OnGameOver);
  }
  void OnDisable() override {
    EventManager::StopListening(Events::OnGameOver, this, &ReloadOnGameOver::OnGameOver);
  }
  static void DeclareFields(FieldList<ReloadOnGameOver>& f) {
    f.Add("delay", &ReloadOnGameOver::delay);
  }

 private:
  void OnGameOver(const EventPayload&) {
    if (scheduled_) return;
    scheduled_ = true;
    CallAfter(delay, [this] { GetWorld().LoadScene(1); });
  }
  bool scheduled_ = false;
};

}  // namespace ql
