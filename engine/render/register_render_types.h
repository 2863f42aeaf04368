// Registers the render module's components and data assets by name for data files:
// components Camera, DirectionalLight, MeshRenderer, SegmentedRenderer, TrailRenderer,
// ParticleSystem, SceneRenderSettings; assets Material, RenderSettings.
#pragma once

namespace ql {
void RegisterRenderTypes();
}
