// What the debug panel's widgets repeat, written once. LabelledContent: a widget named by one
// text label (a heading's title, a button's title, a field's label). DescribedControl<C>: a
// labelled widget around one control of type C, with a line saying what it does. Each Sc_*
// kind keeps its own class name, the accessor the panel reaches its control by, and the
// field names its template is written with. Texts of a label the template lacks read as
// empty and writes to it are dropped.
#pragma once

#include <string>

#include "game/debug/i_description.h"
#include "game/debug/scroll_content.h"

namespace ql {

class LabelledContent : public ScrollContent {
 public:
  Ref<TextLabel> labelText;

  std::string Label() const { return TextOf(labelText); }
  void SetLabel(std::string text) { SetTextOf(labelText, std::move(text)); }
};

template <class C>
class DescribedControl : public LabelledContent, public IDescription {
 public:
  Ref<C> control;
  Ref<TextLabel> descriptionText;

  std::string Description() const override { return TextOf(descriptionText); }
  void SetDescription(std::string text) override { SetTextOf(descriptionText, std::move(text)); }

 protected:
  // The control, the label and the description under the names the kind's template uses.
  template <class Kind>
  static void DeclareControlFields(FieldList<Kind>& f, const char* controlField,
                                   const char* labelField = "labelText") {
    f.Add(controlField, &DescribedControl::control)
        .Add(labelField, &DescribedControl::labelText)
        .Add("descriptionText", &DescribedControl::descriptionText);
  }
};

}  // namespace ql
