/*
 * Caches the label in Awake so that Start can fill it with a randomly picked translation; without
 * a localization service the fallback word is used, and without a label nothing is written.
 */
#include "game/hero/appreciation.h"

#include "engine/services/localization.h"
#include "engine/ui/rich_text_label.h"

namespace ql {

void Appreciation::Awake() {
  text = Get<RichTextLabel>();
}

void Appreciation::Start() {
  const int pick = GetWorld().Rng().Range(0, static_cast<int>(localized_appreciations.size()));
  const std::string_view key = localized_appreciations[static_cast<std::size_t>(pick)];
  const Localization* texts = GetWorld().Service<Localization>();
  std::string word = texts ? texts->Translate(key, kFallback) : std::string(kFallback);
  if (RichTextLabel* label = text.Get()) label->SetText(std::move(word));
}

}  // namespace ql
