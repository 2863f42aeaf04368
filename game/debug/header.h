// Header: the debug panel's title bar. Its maximise toggle asks for the Maximized (on) or
// Minimized (off) state, its close button (an authored call of "Close") for Closed; the
// panel decides.
#pragma once

#include "engine/core/callback_list.h"
#include "engine/ui/ui_toggle.h"
#include "game/debug/container_state.h"

namespace ql {

class Header : public Component {
 public:
  Ref<UiToggle> maximizeToggle;
  CallbackList<ContainerState> OnContainerStateChangeRequested;

  void IsMaximizedToggle(bool isOn);
  void Close();
  // Shows a state the panel took by itself (opening minimised) on the toggle, quietly.
  void ShowState(ContainerState state);

  void Awake() override;
  void OnDestroy() override;
  bool ReceiveCall(std::string_view operation, const std::vector<std::string>& arguments) override;

  static void DeclareFields(FieldList<Header>& f) {
    f.Add("maximizeToggle", &Header::maximizeToggle);
  }

 private:
  CallbackKey toggled_;
};

}  // namespace ql
