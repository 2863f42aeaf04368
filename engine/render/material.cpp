/*
 * Keeps named colours and numbers in two separate lists, so one name can hold both a colour and a
 * number. Setters and lookups scan from the back, and the getters return the caller's fallback
 * when a lookup finds nothing.
 */
#include "engine/render/material.h"

namespace ql {

void PropertySet::SetColor(std::string_view name, const Color& value) {
  // Scanning from the back changes the entry that FindColor returns; a write to an earlier
  // duplicate would stay hidden.
  for (auto it = colors_.rbegin(); it != colors_.rend(); ++it) {
    if (it->name == name) {
      it->value = value;
      return;
    }
  }
  colors_.push_back({std::string(name), value});
}

void PropertySet::SetFloat(std::string_view name, float value) {
  for (auto it = floats_.rbegin(); it != floats_.rend(); ++it) {
    if (it->name == name) {
      it->value = value;
      return;
    }
  }
  floats_.push_back({std::string(name), value});
}

// The pointer leads into the vector, so adding a colour or clearing the set can invalidate it.
const Color* PropertySet::FindColor(std::string_view name) const {
  // The last entry wins, so data that names a property twice reads like a later write.
  for (auto it = colors_.rbegin(); it != colors_.rend(); ++it) {
    if (it->name == name) return &it->value;
  }
  return nullptr;
}

const float* PropertySet::FindFloat(std::string_view name) const {
  for (auto it = floats_.rbegin(); it != floats_.rend(); ++it) {
    if (it->name == name) return &it->value;
  }
  return nullptr;
}

Color PropertySet::GetColor(std::string_view name, const Color& fallback) const {
  const Color* c = FindColor(name);
  return c ? *c : fallback;
}

float PropertySet::GetFloat(std::string_view name, float fallback) const {
  const float* f = FindFloat(name);
  return f ? *f : fallback;
}

void PropertySet::Clear() {
  colors_.clear();
  floats_.clear();
}

}  // namespace ql
