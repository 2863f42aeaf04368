#include "game/hero/camp_fire.h"

namespace ql {

void CampFire::Activate(bool active) {
  AnimationStateMachine* spike = m_RotatingFireSpike.Get();
  ParticleSystem* fire = m_FireFx.Get();
  if (active) {
    if (spike) spike->Play("FireOn");
    if (ParticleSystem* confetti = m_ConfettiFx.Get()) confetti->Play();
    if (fire) fire->Play();
  } else {
    if (spike) spike->Play("Idle");
    if (fire) fire->Stop();
  }
}

}  // namespace ql
