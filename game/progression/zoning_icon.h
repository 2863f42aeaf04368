// ZoningIcon: one end of the zoning progress bar: a background and the world's icon.
#pragma once

#include <memory>

#include "engine/core/world.h"
#include "engine/ui/ui_image.h"

namespace ql {

class ZoningIcon : public Component {
 public:
  Ref<UiImage> m_BackgroundIcon;
  Ref<UiImage> m_Icon;

  void SetZoningSprite(const std::shared_ptr<Sprite>& sprite) {
    if (UiImage* icon = m_Icon.Get()) icon->sprite = sprite;
  }

  static void DeclareFields(FieldList<ZoningIcon>& f) {
    f.Add("m_BackgroundIcon", &ZoningIcon::m_BackgroundIcon).Add("m_Icon", &ZoningIcon::m_Icon);
  }
};

}  // namespace ql
