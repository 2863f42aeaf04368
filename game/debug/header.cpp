/*
 * Turns input on the title bar into state requests that MenuContainer answers, and takes the
 * resulting state back through ShowState.
 */
#include "game/debug/header.h"

namespace ql {

void Header::Awake() {
  if (UiToggle* toggle = maximizeToggle.Get())
    toggled_ = toggle->onValueChanged.Add([this](bool isOn) { IsMaximizedToggle(isOn); });
}

void Header::OnDestroy() {
  if (UiToggle* toggle = maximizeToggle.Get()) toggle->onValueChanged.Remove(toggled_);
}

// True only for "Close"; the arguments are ignored.
bool Header::ReceiveCall(std::string_view operation, const std::vector<std::string>&) {
  if (operation != "Close") return false;
  Close();
  return true;
}

void Header::IsMaximizedToggle(bool isOn) {
  OnContainerStateChangeRequested.Invoke(isOn ? ContainerState::Maximized
                                              : ContainerState::Minimized);
}

void Header::Close() {
  OnContainerStateChangeRequested.Invoke(ContainerState::Closed);
}

void Header::ShowState(ContainerState state) {
  // With a notification, showing a state would raise another request and run Minimize or Maximize
  // again.
  if (UiToggle* toggle = maximizeToggle.Get())
    toggle->SetIsOnWithoutNotify(state == ContainerState::Maximized);
}

}  // namespace ql
