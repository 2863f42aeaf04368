// LevelSuspension: keeps awake only the parts of a level that something can see or reach and
// suspends the rest (SceneObject::SetSuspended). A far section's scenery, bots and hostages
// then cost nothing per frame: no hooks, no bodies in the simulation. A frame costs about
// the same on a level of 800 sections as on one of 20.
//
// Each frame, observers say where they stand and how far they reach: the hero what he can
// touch, the camera what it can show, an arrow in flight what it can meet before the next
// look. Apply then resumes every part whose sphere some observer reaches. It suspends every
// part that all of them miss by more than a margin, so that a part on the edge does not
// flicker. In a frame with no observer nothing can be told, and everything is resumed.
//
// A part that moves (a character) is followed while it is awake; a suspended one stands
// still, so the sphere it was suspended with holds.
//
// Costs: per Apply, one distance test per part and observer, and a transform read per awake
// part. Suspending or resuming a part costs what disabling or enabling its bodies does.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace ql {

class SceneObject;

class LevelSuspension {
 public:
  // How far an observer must miss a part before it is suspended.
  static constexpr float kMargin = 100;

  // A part of the level: `root` and everything below it, within `radius` of `centre` (world
  // space, where it stands now). Added awake.
  void Add(SceneObject& root, const Vec3& centre, float radius);
  // A character standing at its root: a sphere that holds a giant, a bike or a shield.
  void AddCharacter(SceneObject& root);
  // Forgets every part; those still alive are resumed.
  void Clear();

  // For the next Apply: what lies within `reach` of `point` must be awake. Not kept while
  // there is no part.
  void Observe(const Vec3& point, float reach);
  // Suspends and resumes parts by this frame's observers, then forgets them.
  void Apply();

  std::size_t PartCount() const { return parts_.size(); }
  std::size_t SuspendedCount() const { return suspendedCount_; }

 private:
  struct Part {
    Ref<SceneObject> root;
    Vec3 offset;  // from the root's position to the centre
    Vec3 centre;
    float radius;
    bool suspended;
  };
  struct Observer {
    Vec3 point;
    float reach;
  };
  void SetSuspended(Part& part, bool suspended);

  std::vector<Part> parts_;
  std::vector<Observer> observers_;
  std::size_t suspendedCount_ = 0;
};

}  // namespace ql
