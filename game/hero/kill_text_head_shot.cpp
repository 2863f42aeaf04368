/*
 * Keeps the kill text's isHeadShot in step with the latest bot death while this component is
 * enabled.
 */
#include "game/hero/kill_text_head_shot.h"

#include "game/enemies/bot.h"
#include "game/runtime/events.h"

namespace ql {

void KillTextHeadShot::OnEnable() {
  EventManager::StartListening(Events::OnBotDead, this, &KillTextHeadShot::OnBotDead);
}

void KillTextHeadShot::OnDisable() {
  EventManager::StopListening(Events::OnBotDead, this, &KillTextHeadShot::OnBotDead);
}

void KillTextHeadShot::OnBotDead(const EventPayload& data) {
  KillText* text = killText.Get();
  if (!text) return;
  const SceneObject* object = PayloadObject<Bot>(data, Events::OnBotDead);
  const Bot* bot = object ? object->Get<Bot>() : nullptr;
  // Written on every death, so an ordinary kill clears the flag an earlier head shot left.
  text->isHeadShot = bot && bot->GetDeathType() == DeathType::HEAD_SHOT;
}

}  // namespace ql
