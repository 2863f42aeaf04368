// ToastData: how toasts look and how long they stay, an authored asset loaded by the name
// "ToastData" (data/resources/ToastData.json).
#pragma once

#include <memory>
#include <string>

#include "engine/core/fields.h"
#include "engine/ui/sprite.h"

namespace ql::KestrelPackages::Tech::UI {

struct ToastData {
  float m_Duration = 0.5f;  // seconds fully visible
  int m_OrderInLayer = 20;  // drawing order of the toast canvas
  std::shared_ptr<Sprite> m_BackgroundImage;
  Color m_BackgroundColor{1, 1, 1, 1};
  // The interface draws every text with its one font; the name is kept for the record.
  std::string m_FontAsset;
  Color m_FontColor{0, 0, 0, 1};

  static void DeclareFields(FieldList<ToastData>& f) {
    f.Add("m_Duration", &ToastData::m_Duration)
        .Range(0, 60)
        .Add("m_OrderInLayer", &ToastData::m_OrderInLayer)
        .Add("m_BackgroundImage", &ToastData::m_BackgroundImage)
        .Add("m_BackgroundColor", &ToastData::m_BackgroundColor)
        .Add("m_FontAsset", &ToastData::m_FontAsset)
        .Add("m_FontColor", &ToastData::m_FontColor);
  }
};

}  // namespace ql::KestrelPackages::Tech::UI
