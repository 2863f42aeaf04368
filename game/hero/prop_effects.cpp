/*
 * Gives breaking props their sound, particles, broken copy, throw and blast test. Sound and
 * particles are skipped when their manager is absent. PlaceBrokenCopy returns the copy that
 * ThrowPieces takes; the throw walks its tree and counts the bodies it pushes.
 */
#include "game/hero/prop_effects.h"

#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "game/progression/particle_manager.h"
#include "game/progression/sound_manager.h"

namespace ql {
namespace {
// The inner share of a blast's range that breaks a prop (and kills a bot).
constexpr float kBlastBreakShare = 0.75f;

// Goes depth first and adds to the caller's count. It starts at the node's children, so a body on
// the copy's root gets no force, while bodies nested under a thrown piece get their own.
void ThrowBodies(Transform& node, World& world, float strength, float spreadX, float lifetime,
                 int& thrown) {
  for (Transform* child : node.Children()) {
    SceneObject& piece = child->Object();
    if (RigidBody* body = piece.Get<RigidBody>()) {
      Random& rng = world.Rng();
      const float x = rng.Range(-spreadX, spreadX);
      const float y = rng.Range(0.0f, 1.0f);
      const float z = rng.Range(0.0f, 1.0f);
      body->AddForce(Vec3(x, y, z) * strength, ForceMode::Force);
      if (lifetime > 0) world.Destroy(piece, lifetime);
      ++thrown;
    }
    ThrowBodies(*child, world, strength, spreadX, lifetime, thrown);
  }
}
}  // namespace

void PlayPropSound(Audios sound) {
  if (SoundManager* sounds = SoundManager::Instance()) sounds->PlayAudio(sound);
}

void PlayPropEffect(Particles effect, const Vec3& position) {
  if (ParticleManager* effects = ParticleManager::Instance()) effects->PlayParticle(effect, position);
}

SceneObject& PlaceBrokenCopy(World& world, const SceneObject& broken, const Vec3& position,
                             const Quat& rotation, const Vec3& scale) {
  SceneObject& copy = world.Instantiate(broken, position, rotation);
  copy.GetTransform().SetLocalScale(scale);
  return copy;
}

int ThrowPieces(SceneObject& copy, float strength, float spreadX, float lifetime) {
  int thrown = 0;
  ThrowBodies(copy.GetTransform(), copy.GetWorld(), strength, spreadX, lifetime, thrown);
  return thrown;
}

// The box starts at the centre's height and extends upwards by reach. Kinematic bodies are left
// alone.
void WakeBodiesAbove(World& world, const Vec3& centre, float halfWidth, float reach) {
  const Vec3 lo(centre.x - halfWidth, centre.y, centre.z - halfWidth);
  const Vec3 hi(centre.x + halfWidth, centre.y + reach, centre.z + halfWidth);
  for (RigidBody* body : PhysicsWorld::Of(world).BodiesWithin(lo, hi))
    if (!body->IsKinematic()) body->WakeUp();
}

bool BlastReaches(const ExplosiveDetails& blast, const Vec3& position) {
  // Also keeps the division below from dividing by zero.
  if (blast.impactRange <= 0) return false;
  const float d = glm::distance(blast.position, position);
  // The left side falls from 1 at the centre to 0 at full range. With a range of 8, distance 5
  // gives 0.375 > 0.25 and reaches; distance 6 gives exactly 0.25 and does not.
  return (blast.impactRange - d) / blast.impactRange > 1 - kBlastBreakShare;
}

}  // namespace ql
