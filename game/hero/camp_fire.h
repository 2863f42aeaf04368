// CampFire: the fire of a checkpoint. Activating it lights the fire: the spike animator
// plays "FireOn" and the fire and confetti effects play; deactivating plays "Idle" and puts
// the fire out. Every part is optional.
#pragma once

#include "engine/anim/animation_state_machine.h"
#include "engine/core/world.h"
#include "engine/render/particle_system.h"

namespace ql {

class CampFire : public Component {
 public:
  Ref<AnimationStateMachine> m_RotatingFireSpike;
  Ref<ParticleSystem> m_FireFx;
  Ref<ParticleSystem> m_ConfettiFx;

  void Activate(bool active);

  static void DeclareFields(FieldList<CampFire>& f) {
    f.Add("m_RotatingFireSpike", &CampFire::m_RotatingFireSpike)
        .Add("m_FireFx", &CampFire::m_FireFx)
        .Add("m_ConfettiFx", &CampFire::m_ConfettiFx);
  }
};

}  // namespace ql
