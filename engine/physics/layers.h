// Layers and layer masks for collision filtering and ray casts. A scene object's layer
// (0..31) picks one bit; a mask is a set of layers. Layer 2 is the ignore-ray-casts layer:
// the default ray-cast mask leaves it out, so helper volumes and the hero's own parts can
// be kept out of aiming rays without a mask at every call.
#pragma once

#include <cstdint>
#include <limits>

namespace ql {

using LayerMask = std::uint32_t;

inline constexpr int kLayerCount = 32;
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
inline constexpr LayerMask kDefaultRaycastLayers = kAllLayers & ~(1u << kIgnoreRaycastLayer);

constexpr LayerMask LayerBit(int layer) { return layer >= 0 && layer < kLayerCount ? 1u << layer : 0u; }

// A ray length meaning "as far as the scene reaches".
inline constexpr float kUnlimited = std::numeric_limits<float>::infinity();

}  // namespace ql
