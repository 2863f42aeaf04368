// ZoningData: one authored world the player passes through for a few levels: its sky, fog,
// the bots' clothing colours, an icon for the progress bar, and the props that the level's
// placeholders (ZoningReplacer kinds) turn into. Its name is the world's name.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/fields.h"
#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/render/material.h"
#include "engine/ui/sprite.h"

namespace ql {

struct ZoningData {
  std::string name;
  std::shared_ptr<Material> m_Skybox;  // optional: without it the camera clears with m_SkyColor
  std::shared_ptr<Sprite> m_ZoningIcon;
  Color m_SkyColor{0.55f, 0.78f, 0.95f, 1};
  float m_FogDistanceMin = 80;
  float m_FogDistanceMax = 420;
  Color m_FogColor{0.75f, 0.87f, 0.95f, 1};
  Color m_ClothBottomColor{1, 1, 1, 1};
  Color m_ClothTopColor{1, 1, 1, 1};
  std::vector<Ref<SceneObject>> m_MediumProps;
  std::vector<Ref<SceneObject>> m_GiantProps;
  std::vector<Ref<SceneObject>> m_OnPathProps;
  std::vector<Ref<SceneObject>> m_GroundProps;
  std::vector<Ref<SceneObject>> m_UndergroundProps;
  std::vector<Ref<SceneObject>> m_ObstacleProps;
  std::vector<Ref<SceneObject>> m_SliderUnderGroundProps;

  static void DeclareFields(FieldList<ZoningData>& f) {
    f.Add("name", &ZoningData::name)
        .Add("m_Skybox", &ZoningData::m_Skybox)
        .Add("m_ZoningIcon", &ZoningData::m_ZoningIcon)
        .Add("m_SkyColor", &ZoningData::m_SkyColor)
        .Add("m_FogDistanceMin", &ZoningData::m_FogDistanceMin)
        .Range(0, 1000000)
        .Add("m_FogDistanceMax", &ZoningData::m_FogDistanceMax)
        .Range(0, 1000000)
        .Add("m_FogColor", &ZoningData::m_FogColor)
        .Add("m_ClothBottomColor", &ZoningData::m_ClothBottomColor)
        .Add("m_ClothTopColor", &ZoningData::m_ClothTopColor)
        .Add("m_MediumProps", &ZoningData::m_MediumProps)
        .Add("m_GiantProps", &ZoningData::m_GiantProps)
        .Add("m_OnPathProps", &ZoningData::m_OnPathProps)
        .Add("m_GroundProps", &ZoningData::m_GroundProps)
        .Add("m_UndergroundProps", &ZoningData::m_UndergroundProps)
        .Add("m_ObstacleProps", &ZoningData::m_ObstacleProps)
        .Add("m_SliderUnderGroundProps", &ZoningData::m_SliderUnderGroundProps);
  }
};

}  // namespace ql
