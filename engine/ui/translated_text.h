// TranslatedText: puts the current language's text for a key into the text label on its
// object when the object first wakes, so authored screens show in the player's language.
// The label's authored text is the fallback (a key the table lacks, or no translations at
// all) and stays readable as AuthoredText(): tools that look for a button by its English
// words still find it in any language.
// Does not: follow a change of language while the label lives (the language is fixed for a
// run). Components on the same object that rewrite the text on their first frame (the level
// labels) see the translation, since waking comes first.
// Cost: one table lookup per label, once.
#pragma once

#include <string>

#include "engine/core/world.h"

namespace ql {

class TranslatedText : public Component {
 public:
  std::string key;

  const std::string& AuthoredText() const { return authored_; }

  void Awake() override;

  static void DeclareFields(FieldList<TranslatedText>& f) { f.Add("key", &TranslatedText::key); }

 private:
  std::string authored_;
};

}  // namespace ql
