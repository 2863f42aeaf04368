/*
 * Ties the debug component classes and one data asset class to text names in the type registry, in
 * a single call.
 */
#include "game/debug/register_debug_types.h"

#include "game/debug/debug_canvas_handler.h"
#include "game/debug/debug_menu.h"
#include "game/debug/debug_scene_controller.h"
#include "game/debug/header.h"
#include "game/debug/menu_container.h"
#include "game/debug/sc_button.h"
#include "game/debug/sc_color_picker.h"
#include "game/debug/sc_dropdown_content.h"
#include "game/debug/sc_input_field.h"
#include "game/debug/sc_slider.h"
#include "game/debug/sc_title.h"
#include "game/debug/sc_toggle.h"
#include "game/debug/sc_vector3_field.h"
#include "game/debug/scroll_contents_data.h"
#include "game/debug/scroll_rect_container.h"

namespace ql {

// A new debug component or asset needs its own line here to be known by name. The shared bases
// LabelledContent and DescribedControl have none, as only the concrete kinds built on them declare
// a field list.
void RegisterDebugTypes() {
  // The text is separate from the class: renaming the class leaves the registered name as it was,
  // and changing the text changes the name the type is found under.
  TypeRegistry::RegisterComponent<DebugMenu>("DebugMenu");
  TypeRegistry::RegisterComponent<DebugCanvasHandler>("DebugCanvasHandler");
  TypeRegistry::RegisterComponent<DebugSceneController>("DebugSceneController");
  TypeRegistry::RegisterComponent<MenuContainer>("MenuContainer");
  TypeRegistry::RegisterComponent<Header>("Header");
  TypeRegistry::RegisterComponent<ScrollRectContainer>("ScrollRectContainer");
  TypeRegistry::RegisterComponent<Sc_Title>("Sc_Title");
  TypeRegistry::RegisterComponent<Sc_Button>("Sc_Button");
  TypeRegistry::RegisterComponent<Sc_InputField>("Sc_InputField");
  TypeRegistry::RegisterComponent<Sc_Toggle>("Sc_Toggle");
  TypeRegistry::RegisterComponent<Sc_Slider>("Sc_Slider");
  TypeRegistry::RegisterComponent<Sc_DropdownContent>("Sc_DropdownContent");
  TypeRegistry::RegisterComponent<Sc_ColorPicker>("Sc_ColorPicker");
  TypeRegistry::RegisterComponent<Sc_Vector3Field>("Sc_Vector3Field");
  // Registered as an asset, not as a component like the types above.
  TypeRegistry::RegisterAsset<ScrollContentsData>("ScrollContentsData");
}

}  // namespace ql
