/*
 * Loads the stored debug flags and level number into the scene's widgets, then listens to them and
 * writes each accepted change straight back to the preferences. Start fills a widget quietly
 * before it adds the listener, so showing a stored value never counts as an edit. The toggle
 * handlers share one storing helper, and the level field has its own check before anything is
 * written. Widgets or preferences that are absent are skipped.
 */
#include "game/debug/debug_scene_controller.h"

#include "engine/prefs/preferences_service.h"
#include "game/debug/debug_text.h"
#include "game/runtime/constants.h"
#include "game/runtime/development_mode.h"

namespace ql {

void DebugSceneController::DeclareFields(FieldList<DebugSceneController>& f) {
  f.Add("markerToggle", &DebugSceneController::markerToggle)
      .Add("uiElementsToggle", &DebugSceneController::uiElementsToggle)
      .Add("backgroundToggle", &DebugSceneController::backgroundToggle)
      .Add("playerToggle", &DebugSceneController::playerToggle)
      .Add("levelNumberInputFieldBackground", &DebugSceneController::levelNumberInputFieldBackground)
      .Add("levelNumberInputField", &DebugSceneController::levelNumberInputField);
}

PreferencesStore* DebugSceneController::Prefs() const {
  PreferencesService* prefs = GetWorld().Service<PreferencesService>();
  return prefs ? &prefs->Store() : nullptr;
}

void DebugSceneController::Start() {
  // Returning before the wiring below leaves the widgets without listeners, so nothing can be
  // stored while the game scene loads.
  if (!DevelopmentMode::IsOn(GetWorld())) {
    GoBack();  // a player's build never stays here
    return;
  }
  const PreferencesStore* prefs = Prefs();
  // One row for each toggle. The key in a row must be the one its handler stores under, or the
  // toggle would show one flag and change another.
  struct Flag {
    Ref<UiToggle>& toggle;
    const char* key;
    void (DebugSceneController::*handler)(bool);
  };
  const Flag flags[] = {
      {markerToggle, GameConstants::PREF_DEBUG_TOGGLE_MARKER, &DebugSceneController::HandleMarkerToggled},
      {uiElementsToggle, GameConstants::PREF_DEBUG_TOGGLE_UI, &DebugSceneController::HandleUIElementsToggled},
      {backgroundToggle, GameConstants::PREF_DEBUG_TOGGLE_BACKGROUND,
       &DebugSceneController::HandleBackgroundToggled},
      {playerToggle, GameConstants::PREF_DEBUG_TOGGLE_PLAYER, &DebugSceneController::HandlePlayerToggled}};
  for (const Flag& flag : flags) {
    UiToggle* toggle = flag.toggle.Get();
    if (!toggle) continue;
    // Here an absent key reads as off, unlike in the game scene.
    toggle->SetIsOnWithoutNotify(prefs && prefs->GetInt(flag.key, 0) == 1);
    // The handler is copied into the listener because the table is local to Start and gone by the
    // time a toggle is tapped.
    toggle->onValueChanged.Add([this, handler = flag.handler](bool on) { (this->*handler)(on); });
  }
  if (UiTextField* field = levelNumberInputField.Get()) {
    const std::int64_t level = prefs ? prefs->GetInt(HalvikConstants::KEY_CURRENT_LEVEL_NULBER, 1) : 1;
    field->SetTextWithoutNotify(std::to_string(level));
    field->onValueChanged.Add([this](const std::string& text) { OnLevelNumberModified(text); });
  }
}

// Writes 1 or 0, the form Start compares with 1, and saves at once, so the flag is stored before
// GoBack can load the game scene.
void DebugSceneController::Store(const char* key, bool on) {
  if (PreferencesStore* prefs = Prefs()) {
    prefs->SetInt(key, on ? 1 : 0);
    prefs->Save();
  }
}

void DebugSceneController::HandleMarkerToggled(bool on) { Store(GameConstants::PREF_DEBUG_TOGGLE_MARKER, on); }
void DebugSceneController::HandleUIElementsToggled(bool on) { Store(GameConstants::PREF_DEBUG_TOGGLE_UI, on); }
void DebugSceneController::HandleBackgroundToggled(bool on) {
  Store(GameConstants::PREF_DEBUG_TOGGLE_BACKGROUND, on);
}
void DebugSceneController::HandlePlayerToggled(bool on) { Store(GameConstants::PREF_DEBUG_TOGGLE_PLAYER, on); }

// Accepts a whole number from 1 to MaxLevelNumber. An empty text, "-", "12a" or "0" turns the
// background to the invalid colour and leaves the last accepted number in the preferences.
void DebugSceneController::OnLevelNumberModified(const std::string& newLevelNumber) {
  // Beyond the last level the stored number would read as damaged at the next load.
  const std::optional<std::int64_t> level = ParseWholeNumber(newLevelNumber);
  const bool valid = level && *level > 0 && *level <= GameConstants::MaxLevelNumber;
  if (UiImage* background = levelNumberInputFieldBackground.Get())
    background->color = valid ? kValidLevelColor : kInvalidLevelColor;
  if (!valid) return;
  if (PreferencesStore* prefs = Prefs()) {
    prefs->SetInt(HalvikConstants::KEY_CURRENT_LEVEL_NULBER, *level);
    prefs->Save();
  }
}

// Removes the level number only; the debug flags stay. Start reads a missing level as 1, hence the
// "1" shown here. The field is set without notifying, as OnLevelNumberModified would store the key
// again, and so the background colour has to be put back by hand.
void DebugSceneController::ResetGameData() {
  if (PreferencesStore* prefs = Prefs()) {
    prefs->DeleteKey(HalvikConstants::KEY_CURRENT_LEVEL_NULBER);
    prefs->Save();
  }
  if (UiTextField* field = levelNumberInputField.Get()) field->SetTextWithoutNotify("1");
  if (UiImage* background = levelNumberInputFieldBackground.Get()) background->color = kValidLevelColor;
}

void DebugSceneController::GoBack() { GetWorld().LoadScene(GameScenes::Game); }

bool DebugSceneController::ReceiveCall(std::string_view operation, const std::vector<std::string>&) {
  // The comma runs the method first and then yields true, marking the call as handled.
  if (operation == "GoBack") return GoBack(), true;
  if (operation == "ResetGameData") return ResetGameData(), true;
  return false;
}

}  // namespace ql
