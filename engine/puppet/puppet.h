// Puppet: a ragdoll of rigid bodies (one per main bone of the humanoid rig, each hinged to
// its parent within anatomical limits) that follows an animated character.
//
//   Active     simulated; every step each body is pulled toward its animated place (pin
//              weight) and each joint toward its animated rotation (muscle spring); the
//              visible character is posed from the bodies after the frame's animation.
//   Kinematic  the bodies follow the animation exactly (they push, they are not pushed);
//              the visible character shows the animation.
//   Disabled   no physics at all (bodies, colliders and joints are off); the visible
//              character shows whatever its animation writes.
// Life state: Dead fades pin and muscles to limp over `dyingTime` seconds of game time, then
// raises `onDeathFinished` once per death.
//
// Guarantees: the animated pose is read after every frame's animation, and a bone the
// animation no longer writes (animation disabled) keeps its last animated pose as the
// target rather than chasing the ragdoll; pulls are velocity changes, so they are stable
// for any mass and any fixed step; joints are re-made within their limits after Disabled.
// Does not: blend between modes over time, or pull a body that code made kinematic (it stays
// where it was put, and the character follows it).
// Culled (SetCulled): for a character nobody can see or touch, the puppet and the animation
// of its target stop posing while the animation's clocks and events go on.
//   Kinematic  the bodies hold still (and the physics lets them sleep); un-culling, or
//              leaving Kinematic mode, poses the character and places the bodies at once,
//              exactly where they would have been.
//   Active     (alive, every part simulated) the bodies are put to sleep where they are and
//              the muscles stop: the same bodies stay in the same places for whatever meets
//              them. Anything that wakes a body (a touch, a hit, a move by code), a change of
//              mode or life, or un-culling, drives the muscles again from that step on; the
//              character shows the bodies throughout. One woken by a touch or a hit is not
//              culled again until its mode or life changes.
// Cost: per fixed step in Active mode, a handful of quaternion operations per body (no
// allocation); per frame, one pose read per rig bone and one write per body. Culled:
// nothing per frame, and per step a sleep check per body in Active mode.
#pragma once

#include <string>
#include <vector>

#include "engine/core/callback_list.h"
#include "engine/core/world.h"

namespace ql {

class AnimationStateMachine;
class RigidBody;
class HingeJoint;

enum class PuppetMode { Active = 0, Kinematic = 1, Disabled = 2 };
enum class PuppetLife { Alive, Dead };

template <>
struct EnumNames<PuppetMode> {
  static constexpr std::pair<PuppetMode, const char*> kEntries[] = {
      {PuppetMode::Active, "Active"},
      {PuppetMode::Kinematic, "Kinematic"},
      {PuppetMode::Disabled, "Disabled"}};
};
template <>
struct EnumNames<PuppetLife> {
  static constexpr std::pair<PuppetLife, const char*> kEntries[] = {{PuppetLife::Alive, "Alive"},
                                                                    {PuppetLife::Dead, "Dead"}};
};

class Puppet : public Component {
 public:
  // The animated character (its rig bones carry the same names as the body parts).
  Ref<SceneObject> target;
  PuppetMode mode = PuppetMode::Active;
  // 0 limp .. 1 pulled fully to the animated place.
  float pinWeight = 1;
  // Share of the pull spent per step at pin weight 1.
  float pinStiffness = 0.6f;
  // 0 .. 1 multiplies the muscle spring.
  float muscleWeight = 1;
  // Joint strength toward the animated local rotations.
  float muscleSpring = 100;
  // Muscle weight left once dead (a hint of tone, so limbs do not swing like rope).
  float deadMuscleWeight = 0.03f;
  float dyingTime = 0.5f;
  // A puppet authored in data with no parts builds them from its target's humanoid rig on
  // first use, with this tag and layer on every part, this whole-body mass and widening.
  std::string partTag = "Puppet";
  int partLayer = 0;
  float mass = 100;
  float bulk = 1;

  static void DeclareFields(FieldList<Puppet>& f);
  // The loader's check: a puppet that builds its parts needs every bone of the humanoid rig
  // under its target (as the data lists them, or as a HumanoidBody there will build them);
  // one missing would leave the character without a ragdoll, in silence.
  std::vector<std::string> Validate() const;

  // Raised once when a death has finished fading (dyingTime after SetLife(Dead)).
  CallbackList<> onDeathFinished;

  PuppetMode Mode() const { return mode; }
  void SetMode(PuppetMode next);
  PuppetLife Life() const { return life_; }
  // Dead: start fading; Alive again: pull and muscles return at once.
  void SetLife(PuppetLife next);
  bool IsDying() const { return life_ == PuppetLife::Dead && !deathReported_; }
  float PinWeight() const { return pinWeight; }
  void SetPinWeight(float weight);
  float MuscleSpring() const { return muscleSpring; }
  void SetMuscleSpring(float spring) { muscleSpring = spring < 0 ? 0 : spring; }

  struct Part {
    Ref<SceneObject> object;
    Ref<RigidBody> body;
    Ref<HingeJoint> joint;
    int parent = -1;       // index into the parts
    int bone = -1;         // index into the rig bones
    Vec3 centre{0};        // of its collider, in its own frame (about its centre of mass)
    bool limited = false;  // its hinge's range, in degrees of turn from rest
    float minTurn = 0, maxTurn = 0;
    Vec3 targetPosition{0};
    Quat targetRotation{1, 0, 0, 0};
  };
  // The body parts, root first, each after its parent. Found on first use under this object.
  const std::vector<Part>& Parts();
  RigidBody* PartBody(std::string_view boneName);
  // Re-reads the parts and the target's bones (after building or rebuilding them).
  void Rebind();

  // See the top. A Disabled or dying puppet, or an active one with a part that is not
  // simulated, is not culled; asking then un-culls.
  void SetCulled(bool culled);
  bool IsCulled() const { return culled_; }

  // The per-step and per-frame work, public for tools that drive a puppet by hand.
  void Pull(float step);
  void Follow();

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;

 private:
  struct Bone {
    Ref<SceneObject> object;
    int parent = -1;  // index into bones_, -1: child of the target itself
    int part = -1;
    Vec3 animPosition{0};
    Quat animRotation{1, 0, 0, 0};
    Vec3 mappedPosition{0};
    Quat mappedRotation{1, 0, 0, 0};
    bool mapped = false;
    Vec3 worldPosition{0};
    Quat worldRotation{1, 0, 0, 0};
  };

  bool EnsureBound();
  bool MayCull();
  bool AnyBodyAwake() const;
  void WakeBodies();
  void ApplyMode(PuppetMode from, PuppetMode to);
  void ReadAnimatedPose();
  void PlaceBodiesOnTargets();
  void MapBodiesToBones();
  void RemakeJointsWithinLimits();
  void KeepJointsWithinLimits(float step);
  void ShareJointVelocities();
  float AliveFactor() const;

  // Per-step scratch, kept to avoid allocating every step.
  std::vector<Vec3> velocity_, spin_, position_;
  std::vector<Quat> rotation_;

  std::vector<Part> parts_;
  std::vector<Bone> bones_;
  bool bound_ = false;
  PuppetMode applied_ = PuppetMode::Active;
  PuppetLife life_ = PuppetLife::Alive;
  float deathElapsed_ = 0;
  bool deathReported_ = false;
  bool haveAnimatedPose_ = false;
  bool jointsToCheck_ = false;
  bool culled_ = false;
  bool disturbed_ = false;  // woken by the physics while culled (see the top)
  int culledSteps_ = 0;     // steps slept through since an active puppet was culled
  static constexpr int kSettleSteps = 3;
  Ref<AnimationStateMachine> animation_;  // of the target, culled along with the puppet
};

}  // namespace ql
