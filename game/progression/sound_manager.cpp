#include "game/progression/sound_manager.h"

#include "engine/ui/ui_system.h"
#include "game/enemies/bot.h"
#include "game/flow/check_point.h"
#include "game/flow/game_controller.h"
#include "game/runtime/events.h"

namespace ql {

void SoundManager::DeclareFields(FieldList<SoundManager>& f) {
  f.Add("m_Explosion", &SoundManager::m_Explosion)
      .Add("m_Release", &SoundManager::m_Release)
      .Add("m_Glass", &SoundManager::m_Glass)
      .Add("m_ArrowShot", &SoundManager::m_ArrowShot)
      .Add("m_ArrowHit", &SoundManager::m_ArrowHit)
      .Add("m_ArrowWallHit", &SoundManager::m_ArrowWallHit)
      .Add("m_CrateBreak", &SoundManager::m_CrateBreak)
      .Add("m_GlassBreak", &SoundManager::m_GlassBreak)
      .Add("m_ChainBreak", &SoundManager::m_ChainBreak)
      .Add("m_FrostCharacterBreak", &SoundManager::m_FrostCharacterBreak)
      .Add("m_Kill", &SoundManager::m_Kill)
      .Add("m_DeathCry", &SoundManager::m_DeathCry)
      .Add("m_HeadHit", &SoundManager::m_HeadHit)
      .Add("m_WinJingle", &SoundManager::m_WinJingle)
      .Add("m_FailJingle", &SoundManager::m_FailJingle)
      .Add("m_ButtonClick", &SoundManager::m_ButtonClick)
      .Add("m_CheckpointFire", &SoundManager::m_CheckpointFire);
}

void SoundManager::Awake() {
  m_Audios = {m_Explosion,    m_Release,       m_Glass,      m_ArrowShot,  m_ArrowHit,
              m_ArrowWallHit, m_CrateBreak,    m_GlassBreak, m_ChainBreak, m_FrostCharacterBreak,
              m_Kill,         m_DeathCry,      m_HeadHit,    m_WinJingle,  m_FailJingle,
              m_ButtonClick,  m_CheckpointFire};
  audioSource = Get<AudioSource>();
}

void SoundManager::OnEnable() {
  Bot::OnBotKill.Add(this, &SoundManager::OnBotKill);
  CheckPoint::OnCheckPointReached.Add(this, &SoundManager::OnCheckPointReached);
  EventManager::StartListening(Events::OnGameOver, this, &SoundManager::OnGameOver);
  if (UiSystem* ui = GetWorld().Service<UiSystem>())
    buttonKey_ = ui->onButtonClicked.Add([this](UiButton& button) { OnButtonClicked(button); });
}

void SoundManager::OnDisable() {
  Bot::OnBotKill.Remove(this, &SoundManager::OnBotKill);
  CheckPoint::OnCheckPointReached.Remove(this, &SoundManager::OnCheckPointReached);
  EventManager::StopListening(Events::OnGameOver, this, &SoundManager::OnGameOver);
  if (UiSystem* ui = GetWorld().Service<UiSystem>()) ui->onButtonClicked.Remove(buttonKey_);
  buttonKey_ = {};
}

void SoundManager::OnBotKill(Bot*, DeathType) {
  // A death is recorded once per bot, however it died: the player's reward, then the cry.
  PlayAudio(Audios::Kill);
  PlayAudio(Audios::DeathCry);
}

void SoundManager::OnGameOver(const EventPayload& data) {
  const bool* completed = std::any_cast<bool>(&data);
  // The first end of a level is the one the player hears.
  if (!completed || endJinglePlayed_) return;
  endJinglePlayed_ = true;
  PlayAudio(*completed ? Audios::WinJingle : Audios::FailJingle);
}

void SoundManager::OnCheckPointReached(CheckPoint*) {
  PlayAudio(Audios::CheckpointFire);
}

void SoundManager::OnButtonClicked(UiButton&) {
  PlayAudio(Audios::ButtonClick);
}

const SoundClip* SoundManager::ClipOf(Audios audioName) const {
  const auto index = static_cast<std::size_t>(audioName);
  return index < m_Audios.size() ? m_Audios[index].get() : nullptr;
}

void SoundManager::PlayAudio(Audios audioName) {
  const GameController* controller = GameController::Instance();
  if (!controller || !controller->CanPlaySound()) return;
  const auto index = static_cast<std::size_t>(audioName);
  if (index >= m_Audios.size() || !m_Audios[index]) return;
  if (AudioSource* source = audioSource.Get()) source->PlayOneShot(m_Audios[index]);
}

}  // namespace ql
