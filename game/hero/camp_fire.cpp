#include "game/hero/camp_fire.h"

namespace ql {
namespace {
// Effects wait switched off in the data (so they never play on their own); lighting the
// fire switches them on.
void PlayEffect(ParticleSystem* effect) {
  if (!effect) return;
  effect->Object().SetActive(true);
  effect->Play();
}
}  // namespace

void CampFire::Activate(bool active) {
  AnimationStateMachine* spike = m_RotatingFireSpike.Get();
  ParticleSystem* fire = m_FireFx.Get();
  if (active) {
    if (spike) spike->Play("FireOn");
    PlayEffect(m_ConfettiFx.Get());
    PlayEffect(fire);
  } else {
    if (spike) spike->Play("Idle");
    if (fire) fire->Stop();
  }
}

}  // namespace ql
