// ScrollContent: the base of the debug panel's widgets (the Sc_* kinds). The list copies a
// widget from its template, sets it up, and once every widget exists runs each one's
// OnInitialize (which shows the stored value) in list order. The widget's height is its
// rectangle's, taken at creation.
#pragma once

#include <functional>
#include <string>

#include "engine/ui/text_label.h"
#include "engine/ui/ui_rect.h"

namespace ql {

class ScrollContent : public Component {
 public:
  std::function<void()> OnInitialize;

  UiRect* Rect() const { return rect_.Get(); }
  void SetRect(UiRect* rect) { rect_ = rect; }
  float Height() const;

  void SetInitAction(std::function<void()> action) { OnInitialize = std::move(action); }
  void Init() {
    if (OnInitialize) OnInitialize();
  }

  void Awake() override { rect_ = Get<UiRect>(); }

 protected:
  // The text of a widget's label; empty (and writes dropped) when the template has none.
  static std::string TextOf(const Ref<TextLabel>& label);
  static void SetTextOf(const Ref<TextLabel>& label, std::string text);

 private:
  Ref<UiRect> rect_;
};

}  // namespace ql
