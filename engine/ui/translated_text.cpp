/*
 * Swaps a label's authored text for its translation once, on waking.
 */
#include "engine/ui/translated_text.h"

#include "engine/core/log.h"
#include "engine/services/localization.h"
#include "engine/ui/text_label.h"

namespace ql {

void TranslatedText::Awake() {
  TextLabel* label = Get<TextLabel>();
  if (!label) {
    Log::Warning("TranslatedText \"{}\" on {} has no text label beside it", key, Object().Name());
    return;
  }
  // Saved before SetText replaces it, and even without a localization service.
  authored_ = label->Text();
  if (const Localization* texts = GetWorld().Service<Localization>())
    label->SetText(texts->Translate(key, authored_));
}

}  // namespace ql
