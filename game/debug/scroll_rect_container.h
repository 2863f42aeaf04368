// ScrollRectContainer: the debug panel's scrolling list. On its first frame it builds every
// widget of the panel from the authored templates (DefineScrollContent), lets each show
// its current value (InitializeScrollContents), sizes the content to the widgets plus 250
// units of slack, and shows the top of the list. Most settings go to the preferences store
// and show at the next load of the game scene; the camera widgets act at once.
#pragma once

#include <memory>
#include <vector>

#include "engine/ui/ui_image.h"
#include "engine/ui/vertical_layout.h"
#include "game/debug/container_state.h"
#include "game/debug/scroll_content.h"
#include "game/debug/scroll_contents_data.h"

namespace ql {

class PreferencesStore;

class ScrollRectContainer : public Component {
 public:
  CallbackList<ContainerState> OnContainerStateChangeRequested;
  Ref<UiRect> m_Rect;
  Ref<UiRect> m_ScrollRectContent;
  std::shared_ptr<ScrollContentsData> m_ScrollContentTypes;
  std::vector<Ref<ScrollContent>> m_Contents;
  Ref<UiImage> ContentBackground;
  Ref<VerticalLayout> m_VerticalLayoutGroup;

  // Room left under the last widget so that it can be scrolled clear of the screen's edge.
  static constexpr float kContentSlack = 250;
  // Where "RESET CAM" puts the main camera.
  static constexpr Vec3 kResetCameraPosition{0, 8.2f, -20.4f};
  static constexpr Vec3 kResetCameraRotation{12, 0, 0};
  static constexpr float kResetCameraFieldOfView = 46.5f;

  void DefineScrollContent();
  void InitializeScrollContents();
  void ForceContentToTop();
  // The widgets' heights plus the layout's spacing between consecutive widgets.
  float TotalContentHeight() const;

  // Copies the first template of kind K under the content and lists it; nothing (and a
  // warning) when the data has no template of that kind.
  template <class K>
  K* AddScrollContent();

  void Awake() override;
  void Start() override;

  static void DeclareFields(FieldList<ScrollRectContainer>& f) {
    f.Add("m_ScrollRectContent", &ScrollRectContainer::m_ScrollRectContent)
        .Add("m_ScrollContentTypes", &ScrollRectContainer::m_ScrollContentTypes);
  }

 private:
  PreferencesStore* Prefs() const;
  // A toggle that stores 1 or 0 under key (no save) and shows the stored value (default
  // fallback) at initialisation.
  void AddStoredToggle(const char* label, const char* description, const char* key, int fallback);
  void DefineUtils();
  void DefineVisuals();
  void DefineCamera();
};

}  // namespace ql
