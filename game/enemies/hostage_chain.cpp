#include "game/enemies/hostage_chain.h"

#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/rigid_body.h"
#include "game/hero/arrow.h"
#include "game/progression/particle_manager.h"
#include "game/progression/sound_manager.h"

namespace ql {

void HostageChain::DeclareFields(FieldList<HostageChain>& f) {
  f.Add("hostage", &HostageChain::hostage);
}

void HostageChain::DestroyChain(Arrow& arrow) {
  if (isChainDestroyed) return;
  isChainDestroyed = true;
  if (Hostage* tied = hostage.Get()) tied->HostageFreed();
  if (SoundManager* sounds = SoundManager::Instance()) sounds->PlayAudio(Audios::ChainBreak);
  if (ParticleManager* effects = ParticleManager::Instance())
    effects->PlayParticle(Particles::ArrowHitHostageChain, arrow.GetTransform().Position());
  // Nothing is left to shoot at: taps and aims look past the broken chain.
  for (Collider* collider : Object().GetAll<Collider>()) collider->SetEnabled(false);
  World& world = GetWorld();
  // Copied: destroying objects must not disturb the walk over the child list.
  const std::vector<Transform*> children = GetTransform().Children();
  for (Transform* child : children) {
    if (child->Object().Get<HingeJoint>()) world.Destroy(child->Object());
  }
  Random& random = world.Rng();
  for (RigidBody* link : Object().GetAllInChildren<RigidBody>()) {
    // The shackles just destroyed go at the end of the frame; they get no kick.
    if (link->Object().Get<HingeJoint>() && link->GetTransform().Parent() == &GetTransform())
      continue;
    if (link->IsKinematic()) link->SetKinematic(false);
    const float a = random.Range(0, 2) == 0 ? -1.0f : 0.0f;
    const float c = random.Range(0.5f, 1.5f);
    link->AddForce(Vec3(a, 0, c) * kLinkKick);
  }
}

}  // namespace ql
