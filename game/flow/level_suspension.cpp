#include "game/flow/level_suspension.h"

#include <algorithm>
#include <limits>

#include "engine/core/scene_object.h"

namespace ql {

void LevelSuspension::Add(SceneObject& root, const Vec3& centre, float radius) {
  parts_.push_back({&root, centre - root.GetTransform().Position(), centre, radius, false});
}

void LevelSuspension::AddCharacter(SceneObject& root) {
  constexpr float kCentreHeight = 10;
  constexpr float kRadius = 40;
  Add(root, root.GetTransform().Position() + Vec3(0, kCentreHeight, 0), kRadius);
}

void LevelSuspension::Clear() {
  for (Part& part : parts_) SetSuspended(part, false);
  parts_.clear();
  observers_.clear();
  suspendedCount_ = 0;
}

void LevelSuspension::Observe(const Vec3& point, float reach) {
  // With no part there is nothing to decide, and the controller then skips Apply: kept, the
  // observers of an arrow flying on over a level without parts would pile up frame by frame
  // and speak for parts added later.
  if (parts_.empty()) return;
  observers_.push_back({point, reach});
}

void LevelSuspension::Apply() {
  for (Part& part : parts_) {
    SceneObject* root = part.root.Get();
    if (!root) {  // destroyed while it was part of the level
      if (part.suspended) --suspendedCount_;
      part.suspended = false;
      continue;
    }
    if (!part.suspended) part.centre = root->GetTransform().Position() + part.offset;
    // How far the nearest observer's reach falls short of the part's sphere.
    float miss = observers_.empty() ? 0 : std::numeric_limits<float>::infinity();
    for (const Observer& o : observers_)
      miss = std::min(miss, glm::distance(o.point, part.centre) - part.radius - o.reach);
    if (miss <= 0) {
      SetSuspended(part, false);
    } else if (miss > kMargin) {
      SetSuspended(part, true);
    }
  }
  observers_.clear();
}

void LevelSuspension::SetSuspended(Part& part, bool suspended) {
  if (part.suspended == suspended) return;
  part.suspended = suspended;
  if (suspended) {
    ++suspendedCount_;
  } else {
    --suspendedCount_;
  }
  if (SceneObject* root = part.root.Get()) root->SetSuspended(suspended);
}

}  // namespace ql
