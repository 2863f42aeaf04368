// CohortSelector: the debug dropdown that forces a cohort. Choosing one resets the player's
// progress keys, forgets the cached cohort answers and hands the new cohort to the
// publisher's services; it takes effect at the next load of the game scene.
#pragma once

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/ui/ui_dropdown.h"

namespace ql {

class CohortSelector : public Component {
 public:
  Ref<UiDropdown> dropdown;
  int selectedIndex = 0;
  std::vector<std::string> cohortLists;

  void Start() override;
  void OnDestroy() override;
  void OnValueChange(int index);

  static void DeclareFields(FieldList<CohortSelector>& f) {
    f.Add("dropdown", &CohortSelector::dropdown);
  }

 private:
  CallbackKey listening_;
};

}  // namespace ql
