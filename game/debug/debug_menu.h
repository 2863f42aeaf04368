// DebugMenu: the development build's in-game debug menu (a scene manager of the game
// scene). A small button opens the panel over the game; the panel's close requests come
// back here. Without DevelopmentMode (a player's build) the open button is switched off and
// the panel can never open. The button can be made invisible for video recording; it still
// opens the menu when tapped ("CmButtonVisibleKey", 1 visible, 0 not).
#pragma once

#include "engine/ui/fade_group.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "game/debug/menu_container.h"
#include "game/runtime/singleton.h"

namespace ql {

class DebugMenu : public KestrelPackages::Tech::SingletonMB<DebugMenu> {
 public:
  Ref<UiImage> m_Background;
  Ref<UiButton> m_DebugMenuOpenButton;
  Ref<FadeGroup> m_OpenButtonGroup;
  // Shows the button in the authoring editor as well; we have no editor, so it is kept for
  // the data only.
  bool m_ForceDisplayInEditor = false;
  Ref<MenuContainer> m_MenuContainer;
  static constexpr const char* c_CmButtonVisibleKey = "CmButtonVisibleKey";

  bool IsCMButtonVisible() const;
  void SetIsCMButtonVisible(bool visible);

  void Open();
  void Close();
  void SetOpenButtonToVisible(bool visible);
  void OnCloseRequested() { Close(); }

  void Awake() override;
  void Start() override;
  bool ReceiveCall(std::string_view operation, const std::vector<std::string>& arguments) override;

  static void DeclareFields(FieldList<DebugMenu>& f) {
    f.Add("m_Background", &DebugMenu::m_Background)
        .Add("m_DebugMenuOpenButton", &DebugMenu::m_DebugMenuOpenButton)
        .Add("m_OpenButtonGroup", &DebugMenu::m_OpenButtonGroup)
        .Add("m_ForceDisplayInEditor", &DebugMenu::m_ForceDisplayInEditor);
  }

 protected:
  void OnDestroySpecific() override;

 private:
  // Whether this run is a development build (the open button may exist).
  bool Allowed() const;
  void SetOpenButtonActive(bool active);

  CallbackKey closeRequested_;
};

}  // namespace ql
