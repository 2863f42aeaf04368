// The names of the events on the bus. Each field's value is its own name, spelled exactly.
#pragma once

namespace ql {

// Gives raisers and listeners one shared spelling for each bus key. The bus and the binding
// registry compare names as plain text, and a name that matches nothing is skipped without a
// warning. Changing a value here therefore silently disconnects any authored binding whose
// mEventName still holds the old text, so odd spellings such as OnBotDyingBecaseOfFrostBreak have
// to stay. Payload types are not declared here; raiser and listener must agree on them.
struct Events {
  static constexpr const char* OnArrowHitPuppet = "OnArrowHitPuppet";
  static constexpr const char* OnBotDead = "OnBotDead";
  static constexpr const char* OnLastBotKilled = "OnLastBotKilled";
  static constexpr const char* OnGameLoaded = "OnGameLoaded";
  static constexpr const char* OnGameStarted = "OnGameStarted";
  static constexpr const char* OnGameOver = "OnGameOver";
  static constexpr const char* OnCrateDestroyed = "OnCrateDestroyed";
  static constexpr const char* OnDestructibleDestroyed = "OnDestructibleDestroyed";
  static constexpr const char* OnShieldDestroyed = "OnShieldDestroyed";
  static constexpr const char* OnBotHitWithFinalShot = "OnBotHitWithFinalShot";
  static constexpr const char* OnBotDyingBecaseOfFrostBreak = "OnBotDyingBecaseOfFrostBreak";
  static constexpr const char* OnExplosiveInstantiated = "OnExplosiveInstantiated";
  static constexpr const char* OnExplosiveExploded = "OnExplosiveExploded";
  static constexpr const char* OnExplosiveOutOfSight = "OnExplosiveOutOfSight";
  static constexpr const char* OnHostageInstantiated = "OnHostageInstantiated";
  static constexpr const char* OnHostageKilled = "OnHostageKilled";
  static constexpr const char* OnHostageFreed = "OnHostageFreed";
  static constexpr const char* OnHostageAboutToBeFreed = "OnHostageAboutToBeFreed";
};

}  // namespace ql
