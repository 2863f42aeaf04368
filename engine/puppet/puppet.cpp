#include "engine/puppet/puppet.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animation_state_machine.h"
#include "engine/anim/humanoid_rig.h"
#include "engine/physics/collider.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/rigid_body.h"
#include "engine/puppet/puppet_builder.h"

namespace ql {
namespace {

bool IsBoneName(std::string_view name) {
  return name.substr(0, std::string_view(kRigPrefix).size()) == kRigPrefix;
}

// Rotation vector (axis times angle, radians) of the shortest turn q.
Vec3 RotationVector(Quat q) {
  if (q.w < 0) q = -q;
  const Vec3 v(q.x, q.y, q.z);
  const float s = glm::length(v);
  if (s < 1e-7f) return v * 2.0f;
  return v * (2.0f * std::atan2(s, q.w) / s);
}

Vec3 ClampLength(const Vec3& v, float limit) {
  const float l = glm::length(v);
  return l > limit ? v * (limit / l) : v;
}

// Turn of the child relative to the parent about the hinge axis (X), degrees in (-180, 180].
float HingeTurn(const Quat& parent, const Quat& child) {
  Quat q = glm::inverse(parent) * child;
  if (q.w < 0) q = -q;
  return glm::degrees(2.0f * std::atan2(q.x, q.w));
}

// The physics hinge measures its angle the other way round from our pitch convention: the
// joint sits on the child and turns the parent against it.
constexpr float kHingeSign = 1;

// Fastest pull a body may be given: a target that jumps (a teleported character) is
// reached over a few steps instead of flinging the body.
constexpr float kMaxPullSpeed = 600;
constexpr float kMaxPullSpin = 60;

}  // namespace

bool PuppetJointLimits(std::string_view bone, float& minDegrees, float& maxDegrees) {
  struct Limit {
    const char* name;
    float min, max;
  };
  static constexpr Limit kLimits[] = {
      {"mixamorig:Spine1", -25, 50},      {"mixamorig:Head", -40, 50},
      {"mixamorig:LeftArm", -150, 50},    {"mixamorig:RightArm", -150, 50},
      {"mixamorig:LeftForeArm", -140, 0}, {"mixamorig:RightForeArm", -140, 0},
      {"mixamorig:LeftUpLeg", -110, 40},  {"mixamorig:RightUpLeg", -110, 40},
      {"mixamorig:LeftLeg", 0, 140},      {"mixamorig:RightLeg", 0, 140},
  };
  for (const Limit& l : kLimits) {
    if (bone == l.name) {
      minDegrees = l.min;
      maxDegrees = l.max;
      return true;
    }
  }
  return false;
}

void ApplyPuppetJointLimits(HingeJoint& joint, std::string_view bone, float currentTurn) {
  float lo, hi;
  if (!PuppetJointLimits(bone, lo, hi)) return;
  // A connected hinge tells where its zero lies; one still to be made is taken to count
  // from rest (how Bullet's hinge made from an axis counts), and is checked once made.
  float offset = 0;
  if (joint.IsConnected()) {
    offset = joint.Angle() - kHingeSign * currentTurn;
    offset -= 360.0f * std::round(offset / 360.0f);
  }
  joint.SetLimits(kHingeSign * lo + offset, kHingeSign * hi + offset);
}

void Puppet::DeclareFields(FieldList<Puppet>& f) {
  f.Add("target", &Puppet::target)
      .Add("mode", &Puppet::mode)
      .Add("pinWeight", &Puppet::pinWeight)
      .Range(0, 1)
      .Add("pinStiffness", &Puppet::pinStiffness)
      .Range(0, 1)
      .Add("muscleWeight", &Puppet::muscleWeight)
      .Range(0, 1)
      .Add("muscleSpring", &Puppet::muscleSpring)
      .Range(0, 100000)
      .Add("deadMuscleWeight", &Puppet::deadMuscleWeight)
      .Range(0, 1)
      .Add("dyingTime", &Puppet::dyingTime)
      .Range(0, 60)
      .Add("partTag", &Puppet::partTag)
      .Add("partLayer", &Puppet::partLayer)
      .Range(0, 31)
      .Add("mass", &Puppet::mass)
      .Range(0.01, 100000)
      .Add("bulk", &Puppet::bulk)
      .Range(0.01, 100);
}

void Puppet::SetPinWeight(float weight) {
  pinWeight = std::clamp(weight, 0.0f, 1.0f);
}

const std::vector<Puppet::Part>& Puppet::Parts() {
  EnsureBound();
  return parts_;
}

RigidBody* Puppet::PartBody(std::string_view boneName) {
  EnsureBound();
  for (const Part& p : parts_) {
    if (SceneObject* o = p.object.Get(); o && o->Name() == boneName) return p.body.Get();
  }
  return nullptr;
}

std::vector<std::string> Puppet::Validate() const {
  std::vector<std::string> problems;
  const SceneObject* character = target.Get();
  if (!character || GetTransform().ChildCount() > 0) return problems;  // parts authored
  const Transform& rig = character->GetTransform();
  if (character->Get<HumanoidBody>() && !rig.FindDeep(HumanoidBoneName(HumanoidBone::Hips)))
    return problems;  // the whole rig is built when the character wakes
  for (int b = 0; b < kHumanoidBoneCount; ++b) {
    const char* bone = HumanoidBoneName(static_cast<HumanoidBone>(b));
    if (!rig.FindDeep(bone))
      problems.push_back("target: \"" + character->Name() + "\" has no bone \"" + bone +
                         "\" to build the ragdoll from");
  }
  return problems;
}

void Puppet::Awake() {
  EnsureBound();
}

void Puppet::OnEnable() {
  if (bound_ && applied_ != mode) SetMode(mode);
}

bool Puppet::EnsureBound() {
  if (!bound_ || parts_.empty()) Rebind();
  return !parts_.empty();
}

void Puppet::Rebind() {
  if (culled_) {  // the parts and bones are read afresh below
    culled_ = false;
    if (AnimationStateMachine* animation = animation_.Get()) animation->SetCulled(false);
    WakeBodies();
  }
  bound_ = true;
  parts_.clear();
  bones_.clear();
  haveAnimatedPose_ = false;
  // Parts: bodies named after bones, parents before children (inactive ones too: a
  // disabled puppet keeps its parts).
  std::vector<std::pair<Transform*, int>> stack;
  for (auto it = GetTransform().Children().rbegin(); it != GetTransform().Children().rend(); ++it) {
    stack.push_back({*it, -1});
  }
  while (!stack.empty()) {
    auto [t, parent] = stack.back();
    stack.pop_back();
    SceneObject& o = t->Object();
    int self = parent;
    if (IsBoneName(o.Name())) {
      if (RigidBody* body = o.Get<RigidBody>()) {
        Part part;
        part.object = &o;
        part.body = body;
        part.joint = o.Get<HingeJoint>();
        if (const Collider* shape = o.Get<Collider>()) part.centre = shape->Centre();
        part.limited = PuppetJointLimits(o.Name(), part.minTurn, part.maxTurn);
        part.parent = parent;
        parts_.push_back(part);
        self = static_cast<int>(parts_.size() - 1);
      }
    }
    for (auto it = t->Children().rbegin(); it != t->Children().rend(); ++it)
      stack.push_back({*it, self});
  }
  // Bones of the animated character, parents first.
  if (SceneObject* character = target.Get()) {
    std::vector<std::pair<Transform*, int>> walk;
    for (auto it = character->GetTransform().Children().rbegin();
         it != character->GetTransform().Children().rend(); ++it) {
      walk.push_back({*it, -1});
    }
    while (!walk.empty()) {
      auto [t, parent] = walk.back();
      walk.pop_back();
      if (!IsBoneName(t->Object().Name())) continue;  // props and the skin hang outside the rig
      Bone bone;
      bone.object = &t->Object();
      bone.parent = parent;
      bone.animPosition = t->LocalPosition();
      bone.animRotation = t->LocalRotation();
      bones_.push_back(bone);
      const int self = static_cast<int>(bones_.size() - 1);
      for (auto it = t->Children().rbegin(); it != t->Children().rend(); ++it)
        walk.push_back({*it, self});
    }
    for (std::size_t p = 0; p < parts_.size(); ++p) {
      const std::string& name = parts_[p].object->Name();
      for (std::size_t b = 0; b < bones_.size(); ++b) {
        if (bones_[b].object->Name() == name) {
          parts_[p].bone = static_cast<int>(b);
          bones_[b].part = static_cast<int>(p);
          break;
        }
      }
    }
  }
  jointsToCheck_ = true;
  if (parts_.empty() && GetTransform().ChildCount() == 0) {
    SceneObject* character = target.Get();
    HumanoidRig rig;
    if (character && !Object().IsTemplate() && HumanoidRig::Find(*character, rig)) {
      PuppetOptions options;
      options.height =
          rig.Bone(HumanoidBone::Hips)->GetTransform().LocalPosition().y * 18.0f / 9.5f;
      options.bulk = bulk;
      options.mass = mass;
      options.tag = partTag;
      options.layer = partLayer;
      options.mode = mode;
      BuildPuppetParts(*this, rig, options);  // binds again once the parts exist
      return;
    }
  }
  velocity_.assign(parts_.size(), Vec3(0));
  position_.assign(parts_.size(), Vec3(0));
  rotation_.assign(parts_.size(), Quat(1, 0, 0, 0));
  spin_.assign(parts_.size(), Vec3(0));
  applied_ = mode;
  if (parts_.empty()) return;
  if (mode == PuppetMode::Disabled) {
    parts_[0].object->SetActive(false);
  } else {
    parts_[0].object->SetActive(true);
    for (Part& p : parts_) {
      if (RigidBody* b = p.body.Get()) b->SetKinematic(mode == PuppetMode::Kinematic);
    }
  }
}

void Puppet::SetMode(PuppetMode next) {
  // Posed (and an active one awake) before it moves in its new way.
  if (next != PuppetMode::Kinematic || applied_ != PuppetMode::Kinematic) SetCulled(false);
  mode = next;
  if (!EnsureBound()) return;
  const PuppetMode from = applied_;
  applied_ = next;
  if (from != next) {
    disturbed_ = false;
    ApplyMode(from, next);
  }
}

void Puppet::ApplyMode(PuppetMode from, PuppetMode to) {
  SceneObject* root = parts_[0].object.Get();
  if (!root) return;
  if (to == PuppetMode::Disabled) {
    root->SetActive(false);
    return;
  }
  if (from == PuppetMode::Disabled) {
    root->SetActive(true);
    RemakeJointsWithinLimits();
  }
  for (Part& p : parts_) {
    if (RigidBody* b = p.body.Get()) b->SetKinematic(to == PuppetMode::Kinematic);
  }
  if (to == PuppetMode::Kinematic && haveAnimatedPose_) PlaceBodiesOnTargets();
}

void Puppet::RemakeJointsWithinLimits() {
  jointsToCheck_ = false;
  for (Part& p : parts_) {
    HingeJoint* joint = p.joint.Get();
    if (!joint || p.parent < 0) continue;
    if (!joint->IsConnected()) jointsToCheck_ = true;  // made at the next step: look again then
    SceneObject* parent = parts_[static_cast<std::size_t>(p.parent)].object.Get();
    if (!parent) continue;
    const float turn =
        HingeTurn(parent->GetTransform().Rotation(), p.object->GetTransform().Rotation());
    ApplyPuppetJointLimits(*joint, p.object->Name(), turn);
  }
}

void Puppet::SetLife(PuppetLife next) {
  if (next == life_) return;
  SetCulled(false);  // a death fades the pull, which needs the bodies awake
  disturbed_ = false;
  life_ = next;
  deathElapsed_ = 0;
  deathReported_ = false;
}

float Puppet::AliveFactor() const {
  if (life_ == PuppetLife::Alive) return 1;
  if (dyingTime <= 0) return 0;
  return std::max(0.0f, 1 - deathElapsed_ / dyingTime);
}

void Puppet::Update() {
  if (life_ != PuppetLife::Dead || deathReported_) return;
  deathElapsed_ += GetWorld().Time().DeltaTime();
  if (deathElapsed_ >= dyingTime) {
    deathReported_ = true;
    onDeathFinished.Invoke();
  }
}

void Puppet::FixedUpdate() {
  // Something woke a resting ragdoll (a touch, a hit, a move): its muscles hold it again
  // from this step on, as they would have all along, and it stays awake, since what woke
  // it may still be there.
  if (culled_ && applied_ == PuppetMode::Active) {
    if (AnyBodyAwake()) {
      // Within the first steps, a kinematic neighbour just come to rest can still wake it
      // once: that is no disturbance.
      disturbed_ = culledSteps_ >= kSettleSteps;
      SetCulled(false);
    } else {
      ++culledSteps_;
    }
  }
  if (jointsToCheck_) RemakeJointsWithinLimits();
  if (applied_ == PuppetMode::Active && !culled_) Pull(GetWorld().Time().DeltaTime());
}

void Puppet::LateUpdate() {
  if (!culled_) Follow();
}

void Puppet::SetCulled(bool culled) {
  if (culled && !MayCull()) culled = false;
  if (culled == culled_) return;
  culled_ = culled;
  // The target's animation as it is now (it may have been added after the parts were read).
  if (culled) {
    SceneObject* character = target.Get();
    animation_ = character ? character->Get<AnimationStateMachine>() : nullptr;
  }
  if (AnimationStateMachine* animation = animation_.Get()) animation->SetCulled(culled);
  if (applied_ == PuppetMode::Active) {
    // Held where they are: what meets them meets the same bodies in the same places.
    if (culled) {
      culledSteps_ = 0;
      for (Part& p : parts_) p.body->Sleep();
    } else {
      WakeBodies();
    }
  }
  // Back in view: the pose the animation has now, and the bodies on it (or it on the
  // bodies), before anything reads them.
  if (!culled) Follow();
}

bool Puppet::MayCull() {
  if (!EnsureBound()) return false;
  if (applied_ == PuppetMode::Kinematic) return true;
  if (applied_ != PuppetMode::Active || life_ != PuppetLife::Alive || disturbed_) return false;
  // Only a ragdoll made wholly of simulated bodies can be left to sleep.
  return std::all_of(parts_.begin(), parts_.end(), [](const Part& p) {
    const RigidBody* body = p.body.Get();
    return body && body->IsLive() && !body->IsKinematic();
  });
}

bool Puppet::AnyBodyAwake() const {
  return std::any_of(parts_.begin(), parts_.end(), [](const Part& p) {
    const RigidBody* body = p.body.Get();
    return !body || !body->IsSleeping();
  });
}

void Puppet::WakeBodies() {
  for (Part& p : parts_) {
    if (RigidBody* body = p.body.Get(); body && !body->IsKinematic()) body->WakeUp();
  }
}

void Puppet::Follow() {
  if (!EnsureBound()) return;
  ReadAnimatedPose();
  if (applied_ == PuppetMode::Active) {
    MapBodiesToBones();
  } else if (applied_ == PuppetMode::Kinematic) {
    PlaceBodiesOnTargets();
  }
}

void Puppet::ReadAnimatedPose() {
  SceneObject* character = target.Get();
  if (!character || bones_.empty()) return;
  for (Bone& bone : bones_) {
    SceneObject* object = bone.object.Get();
    if (!object) continue;
    const Transform& t = object->GetTransform();
    // A bone that still holds what we wrote was not animated since: keep its last pose.
    if (!bone.mapped || t.LocalPosition() != bone.mappedPosition ||
        t.LocalRotation() != bone.mappedRotation) {
      bone.animPosition = t.LocalPosition();
      bone.animRotation = t.LocalRotation();
    }
    bone.mapped = false;
    if (bone.parent >= 0) {
      const Bone& p = bones_[static_cast<std::size_t>(bone.parent)];
      bone.worldPosition = p.worldPosition + p.worldRotation * bone.animPosition;
      bone.worldRotation = p.worldRotation * bone.animRotation;
    } else {
      const Transform* parent = t.Parent();
      bone.worldPosition = parent ? parent->TransformPoint(bone.animPosition) : bone.animPosition;
      bone.worldRotation = parent ? parent->Rotation() * bone.animRotation : bone.animRotation;
    }
  }
  for (Part& p : parts_) {
    if (p.bone < 0) continue;
    p.targetPosition = bones_[static_cast<std::size_t>(p.bone)].worldPosition;
    p.targetRotation = bones_[static_cast<std::size_t>(p.bone)].worldRotation;
  }
  haveAnimatedPose_ = true;
}

void Puppet::PlaceBodiesOnTargets() {
  for (Part& p : parts_) {
    SceneObject* o = p.object.Get();
    if (!o || p.bone < 0) continue;
    o->GetTransform().SetPositionAndRotation(p.targetPosition, p.targetRotation);
  }
}

void Puppet::MapBodiesToBones() {
  for (Bone& bone : bones_) {
    if (bone.part < 0) continue;
    SceneObject* object = bone.object.Get();
    SceneObject* body = parts_[static_cast<std::size_t>(bone.part)].object.Get();
    if (!object || !body) continue;
    Transform& t = object->GetTransform();
    t.SetPositionAndRotation(body->GetTransform().Position(), body->GetTransform().Rotation());
    bone.mappedPosition = t.LocalPosition();
    bone.mappedRotation = t.LocalRotation();
    bone.mapped = true;
  }
}

void Puppet::Pull(float step) {
  if (!EnsureBound() || step <= 0) return;
  const float alive = AliveFactor();
  const float pin =
      std::clamp(pinWeight, 0.0f, 1.0f) * alive * std::clamp(pinStiffness, 0.0f, 1.0f);
  const float tone =
      std::clamp(muscleWeight, 0.0f, 1.0f) * (alive + (1 - alive) * deadMuscleWeight);
  // Share of the joint error removed per step: a spring of 100 settles in about 0.1 s.
  const float muscle = 1 - std::exp(-std::max(0.0f, muscleSpring) * tone * step * 0.2f);

  const std::size_t n = parts_.size();
  // Each body's pose is read once per step: the pulls below only change velocities.
  for (std::size_t i = 0; i < n; ++i) {
    RigidBody* body = parts_[i].body.Get();
    if (!body) continue;
    position_[i] = body->Position();
    rotation_[i] = body->Rotation();
  }
  for (std::size_t i = 0; i < n; ++i) {
    RigidBody* body = parts_[i].body.Get();
    if (!body || body->IsKinematic() || !body->IsLive()) continue;
    velocity_[i] = body->Velocity();
    spin_[i] = body->AngularVelocity();
    if (pin <= 0 || parts_[i].bone < 0 || !haveAnimatedPose_) continue;
    const Vec3 wanted =
        ClampLength((parts_[i].targetPosition - position_[i]) / step, kMaxPullSpeed);
    velocity_[i] += (wanted - velocity_[i]) * pin;
    const Vec3 turn = ClampLength(
        RotationVector(parts_[i].targetRotation * glm::inverse(rotation_[i])) / step, kMaxPullSpin);
    spin_[i] += (turn - spin_[i]) * pin;
  }
  if (muscle > 0 && haveAnimatedPose_) {
    for (std::size_t i = 0; i < n; ++i) {
      const Part& child = parts_[i];
      if (child.parent < 0 || child.bone < 0) continue;
      const Part& parent = parts_[static_cast<std::size_t>(child.parent)];
      RigidBody* cb = child.body.Get();
      RigidBody* pb = parent.body.Get();
      if (!cb || !pb || cb->IsKinematic() || !cb->IsLive() || parent.bone < 0) continue;
      const bool parentMoves = !pb->IsKinematic() && pb->IsLive();
      // The child's rotation the animation wants, given where the parent is now.
      const Quat wantedLocal = glm::inverse(parent.targetRotation) * child.targetRotation;
      const Quat wanted = rotation_[static_cast<std::size_t>(child.parent)] * wantedLocal;
      const Vec3 error =
          ClampLength(RotationVector(wanted * glm::inverse(rotation_[i])) / step, kMaxPullSpin);
      const std::size_t j = static_cast<std::size_t>(child.parent);
      const Vec3 relative = spin_[i] - (parentMoves ? spin_[j] : Vec3(0));
      const Vec3 change = (error - relative) * muscle;
      // Split like an internal torque: the lighter side turns more.
      const float mc = cb->Mass(), mp = parentMoves ? pb->Mass() : 0.0f;
      spin_[i] += change * (mp > 0 ? mp / (mc + mp) : 1.0f);
      if (parentMoves) spin_[j] -= change * (mc / (mc + mp));
    }
  }
  ShareJointVelocities();
  KeepJointsWithinLimits(step);
  for (std::size_t i = 0; i < n; ++i) {
    RigidBody* body = parts_[i].body.Get();
    if (!body || body->IsKinematic() || !body->IsLive()) continue;
    body->SetVelocity(velocity_[i]);
    body->SetAngularVelocity(spin_[i]);
  }
}

void Puppet::ShareJointVelocities() {
  // A hit gives one part a velocity its joints cannot hold within a step; spread it over
  // the chain first (the joint points of neighbours move together), so the solver starts
  // from a body that already moves as one.
  for (int pass = 0; pass < 4; ++pass) {
    for (std::size_t i = 0; i < parts_.size(); ++i) {
      const Part& child = parts_[i];
      if (child.parent < 0) continue;
      const std::size_t j = static_cast<std::size_t>(child.parent);
      RigidBody* cb = child.body.Get();
      RigidBody* pb = parts_[j].body.Get();
      if (!cb || !pb || cb->IsKinematic() || !cb->IsLive() || !pb->IsLive()) continue;
      const bool parentMoves = !pb->IsKinematic();
      const Vec3 anchor = position_[i];
      const Vec3 childCentre = anchor + rotation_[i] * child.centre;
      const Vec3 parentCentre = position_[j] + rotation_[j] * parts_[j].centre;
      const Vec3 atChild = velocity_[i] + glm::cross(spin_[i], anchor - childCentre);
      const Vec3 atParent =
          parentMoves ? velocity_[j] + glm::cross(spin_[j], anchor - parentCentre) : Vec3(0);
      const Vec3 gap = atChild - atParent;
      const float mc = cb->Mass(), mp = parentMoves ? pb->Mass() : 0.0f;
      velocity_[i] -= gap * (mp > 0 ? mp / (mc + mp) : 1.0f);
      if (parentMoves) velocity_[j] += gap * (mc / (mc + mp));
    }
  }
}

void Puppet::KeepJointsWithinLimits(float step) {
  // The hinges' own limits are soft: a hard hit (an arrow's throw) could fold a knee the
  // wrong way within one step. Any turn that would carry a joint past its limit during the
  // coming step is taken out beforehand, and a joint already past it is turned back.
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    const Part& child = parts_[i];
    if (child.parent < 0) continue;
    const std::size_t j = static_cast<std::size_t>(child.parent);
    RigidBody* cb = child.body.Get();
    RigidBody* pb = parts_[j].body.Get();
    if (!cb || !pb || cb->IsKinematic() || !cb->IsLive() || !pb->IsLive()) continue;
    if (!child.limited) continue;
    const float lo = child.minTurn, hi = child.maxTurn;
    const bool parentMoves = !pb->IsKinematic();
    const Quat parentRotation = rotation_[j];
    const float turn = HingeTurn(parentRotation, rotation_[i]);
    const Vec3 axis = parentRotation * kRight;
    const float rate = glm::dot(spin_[i] - (parentMoves ? spin_[j] : Vec3(0)), axis);
    const float coming = turn + glm::degrees(rate * step);
    float allowed = rate;
    if (coming > hi) allowed = glm::radians(hi - turn) / step * (turn > hi ? 0.5f : 1.0f);
    if (coming < lo) allowed = glm::radians(lo - turn) / step * (turn < lo ? 0.5f : 1.0f);
    if (allowed == rate) continue;
    const float change = allowed - rate;
    const float mc = cb->Mass(), mp = parentMoves ? pb->Mass() : 0.0f;
    spin_[i] += axis * (change * (mp > 0 ? mp / (mc + mp) : 1.0f));
    if (parentMoves) spin_[j] -= axis * (change * (mc / (mc + mp)));
  }
}

}  // namespace ql
