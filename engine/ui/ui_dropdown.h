// UiDropdown: a list of option texts with one selected. A click opens the list below the
// dropdown (above it when the screen has no room below), drawn over every canvas; a click on
// an option selects it and closes the list, a click anywhere else closes it. The caption
// label shows the selected option. Setting the value without notifying changes the
// selection and the caption but calls no listener.
#pragma once

#include <string>
#include <vector>

#include "engine/core/callback_list.h"
#include "engine/ui/text_label.h"

namespace ql {

class UiDropdown : public UiWidget {
 public:
  std::vector<std::string> options;
  int value = 0;
  Ref<TextLabel> captionLabel;
  Color listColor{1, 1, 1, 1};
  Color selectedColor{0.8f, 0.85f, 1, 1};
  Color itemTextColor{0.1f, 0.1f, 0.1f, 1};
  CallbackList<int> onValueChanged;

  static void DeclareFields(FieldList<UiDropdown>& f);

  int Value() const { return value; }
  // Clamped to the options (0 without options).
  void SetValue(int index);
  void SetValueWithoutNotify(int index);
  void SetOptions(std::vector<std::string> texts);
  void AddOptions(const std::vector<std::string>& texts);
  void ClearOptions();
  bool IsOpen() const;
  void Open();
  void Close();

  void UiLayout(UiSystem&) override;
  void UiClick(UiSystem&, const UiPointerEvent&) override;
  void OnDisable() override;

 private:
  int Clamped(int index) const;
};

}  // namespace ql
