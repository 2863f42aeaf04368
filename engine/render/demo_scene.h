// The demo scene the program shows until the game's scenes replace it: platforms over a
// fogged sea, block figures on the humanoid rig, crates, a glass pane, effects and a flying
// arrow with its trail. Built in code from the render module's components only.
#pragma once

#include "engine/core/math.h"

namespace ql {

class World;
class SceneObject;
class Material;

struct FigureLook {
  Color skin{1.0f, 0.8f, 0.66f, 1};
  Color top{0.25f, 0.55f, 0.95f, 1};
  Color bottom{0.2f, 0.24f, 0.42f, 1};
};

// A figure about 18 units tall standing at `position`, facing along `facing` degrees of yaw:
// root / "CharacterAnim" / ("man-swimsuit" with a SegmentedRenderer whose slots are skin,
// top and bottom; "mixamorig:Hips" and the rest of the rig's bones).
SceneObject& BuildBlockFigure(World& world, const FigureLook& look, const Vec3& position, float facing,
                              SceneObject* parent = nullptr);

// Adds the demo's camera (tagged "MainCamera"), light, render settings and scenery.
void BuildDemoScene(World& world);

}  // namespace ql
