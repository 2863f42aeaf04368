/*
 * Fills a dropdown with "NoCohort" followed by the enumerated cohorts and applies the player's
 * choice. Start selects the current cohort before it listens; each later change wipes the stored
 * progress and switches, drops cached answers and passes the cohort on.
 */
#include "game/flow/cohort_selector.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/prefs/preferences_service.h"
#include "game/flow/game_controller.h"
#include "game/runtime/constants.h"
#include "game/runtime/kestrel_sdk.h"

namespace ql {

void CohortSelector::Start() {
  std::string current = KestrelSdk::GetPlayerCohort();
  if (current.empty()) current = GameConstants::NoCohort;
  cohortLists = {GameConstants::NoCohort};
  for (const auto& [value, name] : EnumNames<GameConstants::CoHorts>::kEntries)
    cohortLists.push_back(name);
  const auto it = std::find(cohortLists.begin(), cohortLists.end(), current);
  // A cohort outside the enumeration shows as "NoCohort".
  selectedIndex = it == cohortLists.end() ? 0 : static_cast<int>(it - cohortLists.begin());
  if (UiDropdown* list = dropdown.Get()) {
    list->SetOptions(cohortLists);
    // Silent, and done before the listener is added, because a notification here would run
    // OnValueChange and wipe the player's progress on opening.
    list->SetValueWithoutNotify(selectedIndex);
    listening_ = list->onValueChanged.Add([this](int index) { OnValueChange(index); });
  }
}

void CohortSelector::OnDestroy() {
  if (UiDropdown* list = dropdown.Get()) list->onValueChanged.Remove(listening_);
}

void CohortSelector::OnValueChange(int index) {
  if (auto* service = GetWorld().Service<PreferencesService>()) {
    PreferencesStore& prefs = service->Store();
    for (const char* key :
         {HalvikConstants::KEY_CAN_PLAY_HAPTIC, HalvikConstants::KEY_CAN_PLAY_SOUND,
          HalvikConstants::KEY_CURRENT_LEVEL_NULBER,
          HalvikConstants::KEY_LAST_PALETTE_CHANGE_LEVEL_NUMBER, HalvikConstants::KEY_PALETTE_INDEX,
          GameConstants::ZONING_BOT_INDEX, GameConstants::LAST_ZONING_BOT_CHANGED_LEVEL}) {
      prefs.DeleteKey(key);
    }
    prefs.Save();
  }
  // Without this, IsCoHortActive would go on answering from the old cohort.
  if (GameController* controller = GameController::Instance()) controller->ClearCoHortDict();
  // Entry 0 is "NoCohort" and is passed on as an empty string, which Start turns back into entry
  // 0. Indexes outside the list are treated the same way.
  const bool valid = index > 0 && index < static_cast<int>(cohortLists.size());
  const std::string cohort = valid ? cohortLists[static_cast<std::size_t>(index)] : std::string();
  KestrelSdk::SetPlayerCohort(cohort);
  Log::Info("Chaning the cohort to -{}", cohort);
}

}  // namespace ql
