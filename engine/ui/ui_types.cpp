/*
 * Ties each interface component class, and the Sprite asset, to a fixed string in the type
 * registry. It is one flat run of registration calls that keeps no state of its own and takes no
 * input. Shared bases such as UiWidget and UiGraphic get no entry here; the classes built on them
 * do.
 */
#include "engine/core/type_registry.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/fade_group.h"
#include "engine/ui/horizontal_layout.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/translated_text.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_dropdown.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_pointer_events.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_scroll_bar.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_text_field.h"
#include "engine/ui/ui_toggle.h"
#include "engine/ui/vertical_layout.h"

namespace ql {

// A new interface component needs its header included above and its own line here. The string is
// written separately from the template argument, so renaming a class does not change its
// registered name; data that refers to the old name depends on the string staying as it is.
void RegisterUiTypes() {
  TypeRegistry::RegisterComponent<UiCanvas>("UiCanvas");
  TypeRegistry::RegisterComponent<CanvasScaler>("CanvasScaler");
  TypeRegistry::RegisterComponent<UiRect>("UiRect");
  TypeRegistry::RegisterComponent<FadeGroup>("FadeGroup");
  TypeRegistry::RegisterComponent<UiImage>("UiImage");
  TypeRegistry::RegisterComponent<TextLabel>("TextLabel");
  TypeRegistry::RegisterComponent<RichTextLabel>("RichTextLabel");
  TypeRegistry::RegisterComponent<TranslatedText>("TranslatedText");
  TypeRegistry::RegisterComponent<UiButton>("UiButton");
  TypeRegistry::RegisterComponent<UiToggle>("UiToggle");
  TypeRegistry::RegisterComponent<UiSlider>("UiSlider");
  TypeRegistry::RegisterComponent<UiTextField>("UiTextField");
  TypeRegistry::RegisterComponent<UiDropdown>("UiDropdown");
  TypeRegistry::RegisterComponent<ScrollView>("ScrollView");
  TypeRegistry::RegisterComponent<VerticalLayout>("VerticalLayout");
  TypeRegistry::RegisterComponent<HorizontalLayout>("HorizontalLayout");
  TypeRegistry::RegisterComponent<ProgressBar>("ProgressBar");
  TypeRegistry::RegisterComponent<UiScrollBar>("UiScrollBar");
  TypeRegistry::RegisterComponent<UiPointerEvents>("UiPointerEvents");
  TypeRegistry::RegisterAsset<Sprite>("Sprite");
}

}  // namespace ql
