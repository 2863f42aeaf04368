// DebugSceneController: the debug scene (build index 2), reached from the debug canvas's
// camera panel. Its toggles store the visual debug flags (shown at the next load of the game
// scene), its field the level number; "Back" loads the game scene again. Outside a
// development build the scene turns straight back to the game and stores nothing.
#pragma once

#include <string>

#include "engine/core/world.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text_field.h"
#include "engine/ui/ui_toggle.h"

namespace ql {

class PreferencesStore;

class DebugSceneController : public Component {
 public:
  Ref<UiToggle> markerToggle;
  Ref<UiToggle> uiElementsToggle;
  Ref<UiToggle> backgroundToggle;
  Ref<UiToggle> playerToggle;
  Ref<UiImage> levelNumberInputFieldBackground;
  Ref<UiTextField> levelNumberInputField;

  static constexpr Color kValidLevelColor{1, 1, 1, 1};
  static constexpr Color kInvalidLevelColor{1, 0, 0, 1};

  void GoBack();
  void HandleMarkerToggled(bool on);
  void HandleUIElementsToggled(bool on);
  void HandleBackgroundToggled(bool on);
  void HandlePlayerToggled(bool on);
  void ResetGameData();
  void OnLevelNumberModified(const std::string& newLevelNumber);

  void Start() override;
  bool ReceiveCall(std::string_view operation, const std::vector<std::string>& arguments) override;

  static void DeclareFields(FieldList<DebugSceneController>& f);

 private:
  PreferencesStore* Prefs() const;
  void Store(const char* key, bool on);
};

}  // namespace ql
