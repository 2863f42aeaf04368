/*
 * Moves the debug panel between closed, minimised and maximised by resizing its rectangle and
 * switching its parts. Awake finds the parts first, since every later step skips a part whose
 * reference is empty. Requests from the list and the header both land in
 * ContainerStateChangeRequested; a close request is only passed on, and the panel stays as it is
 * until Close is called.
 */
#include "game/debug/menu_container.h"

namespace ql {

void MenuContainer::Awake() {
  m_ScrollRectContainer = Object().GetInChildren<ScrollRectContainer>(true);
  m_Header = Object().GetInChildren<Header>(true);
  // Both lists share this callback, but each returns its own key, and OnDestroy needs both keys to
  // remove it.
  auto request = [this](ContainerState state) { ContainerStateChangeRequested(state); };
  if (ScrollRectContainer* list = m_ScrollRectContainer.Get())
    fromList_ = list->OnContainerStateChangeRequested.Add(request);
  if (Header* header = m_Header.Get())
    fromHeader_ = header->OnContainerStateChangeRequested.Add(request);
  m_Background = Get<UiImage>();
  m_Rect = Get<UiRect>();
  m_CanvasScaler = Object().GetInParents<CanvasScaler>();
}

void MenuContainer::OnDestroy() {
  if (ScrollRectContainer* list = m_ScrollRectContainer.Get())
    list->OnContainerStateChangeRequested.Remove(fromList_);
  if (Header* header = m_Header.Get()) header->OnContainerStateChangeRequested.Remove(fromHeader_);
}

void MenuContainer::ContainerStateChangeRequested(ContainerState state) {
  switch (state) {
    case ContainerState::Minimized:
      Minimize();
      break;
    case ContainerState::Maximized:
      Maximize();
      break;
    case ContainerState::Closed:
      OnCloseRequested.Invoke();
      break;
  }
}

void MenuContainer::SetPartsActive(bool active) {
  if (ScrollRectContainer* list = m_ScrollRectContainer.Get()) list->Object().SetActive(active);
  if (Header* header = m_Header.Get()) header->Object().SetActive(active);
}

void MenuContainer::Open() {
  MenuState = ContainerState::Minimized;
  SetPartsActive(true);
  // The background sits on the panel's own object, which SetPartsActive leaves active, so it is
  // switched separately.
  if (UiImage* background = m_Background.Get()) background->SetEnabled(true);
  Minimize();
}

void MenuContainer::Close() {
  MenuState = ContainerState::Closed;
  SetPartsActive(false);
  if (UiImage* background = m_Background.Get()) background->SetEnabled(false);
}

float MenuContainer::ReferenceHeight() const {
  const CanvasScaler* scaler = m_CanvasScaler.Get();
  return scaler ? scaler->referenceResolution.y : 1920.0f;
}

void MenuContainer::SetBackgroundAlpha(float alpha) {
  if (UiImage* background = m_Background.Get()) background->SetAlpha(alpha);
  if (ScrollRectContainer* list = m_ScrollRectContainer.Get())
    if (UiImage* content = list->ContentBackground.Get()) content->SetAlpha(alpha);
}

void MenuContainer::Minimize() {
  MenuState = ContainerState::Minimized;
  // With a reference height of 1920 the band is 576 high and its y is 288 + 150 = 438.
  const float height = ReferenceHeight() * m_MinimizedHeightScreenPercent01;
  if (UiRect* rect = m_Rect.Get()) {
    rect->SetHeight(height);
    rect->SetAnchoredPosition({rect->AnchoredPosition().x, height * 0.5f + c_bannerFixedHeight});
  }
  // Maximize has no such step, so it keeps the place the list was scrolled to.
  if (ScrollRectContainer* list = m_ScrollRectContainer.Get()) list->ForceContentToTop();
  SetBackgroundAlpha(m_MinimizeAlphaBackground);
  if (Header* header = m_Header.Get()) header->ShowState(MenuState);
}

void MenuContainer::Maximize() {
  MenuState = ContainerState::Maximized;
  const float reference = ReferenceHeight();
  if (UiRect* rect = m_Rect.Get()) {
    // With a reference height of 1920 this gives a height of 1770 and a y of 2070 / 2 = 1035.
    rect->SetHeight(reference - c_bannerFixedHeight);
    rect->SetAnchoredPosition(
        {rect->AnchoredPosition().x, (reference + c_bannerFixedHeight) * 0.5f});
  }
  SetBackgroundAlpha(1);
  if (Header* header = m_Header.Get()) header->ShowState(MenuState);
}

}  // namespace ql
