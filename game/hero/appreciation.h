// Appreciation: one random localised word of praise, chosen on its first frame.
#pragma once

#include <array>
#include <string_view>

#include "engine/core/world.h"

namespace ql {

class RichTextLabel;

class Appreciation : public Component {
 public:
  static constexpr std::array<std::string_view, 10> localized_appreciations{
      "AWESOME_TEXT", "DYNAMITE_TEXT", "NAILED_IT_TEXT", "SLAYED_IT_TEXT", "ON_FIRE_TEXT",
      "COOOOL_TEXT",  "WOWWW_TEXT",    "BRILLIANT_TEXT", "KILLED_IT_TEXT", "YOU_ROCK_TEXT"};
  // The English words of the keys, for the translators; the game shows the translations.
  static constexpr std::array<std::string_view, 10> appreciations{
      "令人惊叹！", "Dynamite!", "Nailed it!", "Slayed it!", "On Fire!",
      "Cooool!",    "Wowww!",    "Brilliant!", "Killed it!", "You Rock!"};
  // Every key falls back to the same word when it has no translation.
  static constexpr std::string_view kFallback = "令人惊叹！";

  Ref<RichTextLabel> text;

  void Awake() override;
  void Start() override;
};

}  // namespace ql
