// ComponentCast<T>(component): what dynamic_cast<T*> answers for a component, without its
// cost on the hot path. dynamic_cast walks the class hierarchy and compares type names as
// strings at each step that does not match; lookups by type (Get, FindAll, the interface
// and physics walks) do that for every component they pass, every frame.
//
// Guarantees: the same answer as dynamic_cast for every component, always. The first cast
// of a component type to T runs dynamic_cast once and keeps where T sits inside that type
// (fixed for a most-derived type, even with several or virtual bases); later casts are one
// table read. Components added under a type that is not their own fall back to dynamic_cast.
// Costs: one small table per T and thread (one int per component type), filled on demand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"

namespace ql {

namespace detail {
inline constexpr std::int32_t kCastUnknown = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int32_t kCastNone = kCastUnknown + 1;

// Per target type: the offset of T inside each component type, by type index.
template <class T>
std::vector<std::int32_t>& CastOffsets() {
  thread_local std::vector<std::int32_t> offsets;
  return offsets;
}
}  // namespace detail

template <class T>
T* ComponentCast(Component* component) {
  if constexpr (std::is_base_of_v<T, Component>) {
    return component;  // an upcast: nothing to look up
  } else {
    if (!component) return nullptr;
    const int index = component->ExactTypeIndex();
    if (index < 0) return dynamic_cast<T*>(component);
    auto& offsets = detail::CastOffsets<std::remove_cv_t<T>>();
    const auto slot = static_cast<std::size_t>(index);
    if (slot >= offsets.size()) offsets.resize(slot + 1, detail::kCastUnknown);
    std::int32_t offset = offsets[slot];
    if (offset == detail::kCastUnknown) {
      T* cast = dynamic_cast<T*>(component);
      offset = cast ? static_cast<std::int32_t>(reinterpret_cast<const char*>(cast) -
                                                reinterpret_cast<const char*>(component))
                    : detail::kCastNone;
      offsets[slot] = offset;
    }
    if (offset == detail::kCastNone) return nullptr;
    return reinterpret_cast<T*>(reinterpret_cast<char*>(component) + offset);
  }
}

template <class T>
const T* ComponentCast(const Component* component) {
  return ComponentCast<const T>(const_cast<Component*>(component));
}

}  // namespace ql
