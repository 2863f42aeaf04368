// Sc_DropdownContent: a labelled drop-down list for the debug panel (kept for panels that
// need one; the current list does not use it).
#pragma once

#include "engine/ui/ui_dropdown.h"
#include "game/debug/i_description.h"
#include "game/debug/scroll_content.h"

namespace ql {

class Sc_DropdownContent : public ScrollContent, public IDescription {
 public:
  Ref<UiDropdown> dropdown;
  Ref<TextLabel> labelText;
  Ref<TextLabel> descriptionText;

  UiDropdown* Dropdown() const { return dropdown.Get(); }
  std::string Label() const { return TextOf(labelText); }
  void SetLabel(std::string text) { SetTextOf(labelText, std::move(text)); }
  std::string Description() const override { return TextOf(descriptionText); }
  void SetDescription(std::string text) override { SetTextOf(descriptionText, std::move(text)); }

  static void DeclareFields(FieldList<Sc_DropdownContent>& f) {
    f.Add("dropdown", &Sc_DropdownContent::dropdown)
        .Add("labelText", &Sc_DropdownContent::labelText)
        .Add("descriptionText", &Sc_DropdownContent::descriptionText);
  }
};

}  // namespace ql
