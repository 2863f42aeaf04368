/*
 * Switches between two views, the panel and the small button that opens it: opening shows the
 * background and the container and hides the button, closing does the reverse. Authored calls and
 * the container's own close request end in the same pair of methods. Development mode decides
 * whether the button is active at all, while the stored preference only sets its alpha.
 */
#include "game/debug/debug_menu.h"

#include "engine/prefs/preferences_service.h"
#include "game/runtime/development_mode.h"

namespace ql {

void DebugMenu::Awake() {
  m_MenuContainer = Object().GetInChildren<MenuContainer>(true);
  if (MenuContainer* container = m_MenuContainer.Get())
    closeRequested_ = container->OnCloseRequested.Add([this] { OnCloseRequested(); });
}

void DebugMenu::OnDestroySpecific() {
  // The listener captures this, so it must leave the container's list before the menu goes.
  if (MenuContainer* container = m_MenuContainer.Get())
    container->OnCloseRequested.Remove(closeRequested_);
}

void DebugMenu::Start() {
  // Starts from the closed state whatever the scene was authored with.
  Close();
  SetOpenButtonActive(Allowed());
  SetOpenButtonToVisible(IsCMButtonVisible());
}

bool DebugMenu::ReceiveCall(std::string_view operation, const std::vector<std::string>&) {
  if (operation == "Open") {
    Open();
    return true;
  }
  if (operation == "Close") {
    Close();
    return true;
  }
  return false;
}

bool DebugMenu::Allowed() const {
  return DevelopmentMode::IsOn(GetWorld());
}

bool DebugMenu::IsCMButtonVisible() const {
  auto* prefs = GetWorld().Service<PreferencesService>();
  // With no service or no stored key the button counts as visible.
  return !prefs || prefs->Store().GetInt(c_CmButtonVisibleKey, 1) != 0;
}

void DebugMenu::SetIsCMButtonVisible(bool visible) {
  // Writes the preference alone; the alpha on screen changes through SetOpenButtonToVisible.
  if (auto* prefs = GetWorld().Service<PreferencesService>())
    prefs->Store().SetInt(c_CmButtonVisibleKey, visible ? 1 : 0);
}

void DebugMenu::SetOpenButtonActive(bool active) {
  if (UiButton* button = m_DebugMenuOpenButton.Get()) button->Object().SetActive(active);
}

void DebugMenu::Open() {
  // A player's build never shows the panel, whoever asks.
  if (!Allowed()) return;
  if (UiImage* background = m_Background.Get()) background->SetEnabled(true);
  SetOpenButtonActive(false);
  if (MenuContainer* container = m_MenuContainer.Get()) container->Open();
}

void DebugMenu::Close() {
  if (UiImage* background = m_Background.Get()) background->SetEnabled(false);
  SetOpenButtonActive(Allowed());
  if (MenuContainer* container = m_MenuContainer.Get()) container->Close();
}

void DebugMenu::SetOpenButtonToVisible(bool visible) {
  if (FadeGroup* group = m_OpenButtonGroup.Get()) group->alpha = visible ? 1.0f : 0.0f;
}

}  // namespace ql
