// MenuContainer: the debug panel. Opened it is a band over the bottom of the screen (30% of
// the reference height, above the 150 units kept free for the banner) with see-through
// backgrounds; maximised it fills the screen above the banner, opaque. The header asks for
// the state changes; a close request goes to the owner (the debug menu) through
// OnCloseRequested.
#pragma once

#include "engine/ui/canvas_scaler.h"
#include "engine/ui/ui_image.h"
#include "game/debug/container_state.h"
#include "game/debug/header.h"
#include "game/debug/scroll_rect_container.h"

namespace ql {

class MenuContainer : public Component {
 public:
  float m_MinimizedHeightScreenPercent01 = 0.3f;
  float m_MinimizeAlphaBackground = 0.8f;
  CallbackList<> OnCloseRequested;
  static constexpr float c_bannerFixedHeight = 150.0f;
  ContainerState MenuState = ContainerState::Closed;
  Ref<ScrollRectContainer> m_ScrollRectContainer;
  Ref<Header> m_Header;
  Ref<UiImage> m_Background;
  Ref<UiRect> m_Rect;
  Ref<CanvasScaler> m_CanvasScaler;

  void Open();
  void Close();
  void Minimize();
  void Maximize();
  void ContainerStateChangeRequested(ContainerState state);

  void Awake() override;
  void OnDestroy() override;

  static void DeclareFields(FieldList<MenuContainer>& f) {
    f.Add("m_MinimizedHeightScreenPercent01", &MenuContainer::m_MinimizedHeightScreenPercent01)
        .Add("m_MinimizeAlphaBackground", &MenuContainer::m_MinimizeAlphaBackground);
  }

 private:
  float ReferenceHeight() const;
  void SetBackgroundAlpha(float alpha);
  void SetPartsActive(bool active);

  CallbackKey fromList_;
  CallbackKey fromHeader_;
};

}  // namespace ql
