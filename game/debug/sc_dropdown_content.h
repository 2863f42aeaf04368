// Sc_DropdownContent: a labelled drop-down list for the debug panel (kept for panels that
// need one; the current list does not use it).
#pragma once

#include "engine/ui/ui_dropdown.h"
#include "game/debug/labelled_content.h"

namespace ql {

class Sc_DropdownContent : public DescribedControl<UiDropdown> {
 public:
  UiDropdown* Dropdown() const { return control.Get(); }

  static void DeclareFields(FieldList<Sc_DropdownContent>& f) {
    DeclareControlFields(f, "dropdown");
  }
};

}  // namespace ql
