// KillTextHeadShot: tells the kill text whether the bot that just died was killed by a shot
// to the head (the death type its arrow hit recorded), so that "Head Shot!" can show. It
// listens on the bus, which answers before the authored bindings that switch the kill text
// on for the same death; it sits on an object that stays active, as the kill text does not.
#pragma once

#include "engine/core/world.h"
#include "game/hero/kill_text.h"
#include "game/runtime/event_manager.h"

namespace ql {

class KillTextHeadShot : public Component {
 public:
  Ref<KillText> killText;

  static void DeclareFields(FieldList<KillTextHeadShot>& f) { f.Add("killText", &KillTextHeadShot::killText); }

  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnBotDead(const EventPayload& data);
};

}  // namespace ql
