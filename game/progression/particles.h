// The effects gameplay asks the particle manager for, by name.
#pragma once

#include <cstdint>
#include <utility>

#include "engine/core/fields.h"

namespace ql {

// The values double as indices into the particle manager's template table, so they must run from 0
// without gaps and in the order in which its Awake lists the templates.
enum class Particles : std::int32_t {
  CrateBreakSmoke = 0,
  ExplosiveArrowHit = 1,
  FrostArrowHitShield = 2,
  BowAndArrowChanged = 3,
  ConfettiExplosion = 4,
  ArrowHitHostageChain = 5,
  FireArrowHit = 6,
  ArrowHitBalancingProp = 7,
  AngryBotParticle = 8,
};
// Sizes that table: the last value plus one, here 8 + 1 = 9.
inline constexpr int kParticlesCount = 9;

// Supplies the names used in the missing-template warning and the trace record.
template <>
struct EnumNames<Particles> {
  static constexpr std::pair<Particles, const char*> kEntries[] = {
      {Particles::CrateBreakSmoke, "CrateBreakSmoke"},
      {Particles::ExplosiveArrowHit, "ExplosiveArrowHit"},
      {Particles::FrostArrowHitShield, "FrostArrowHitShield"},
      {Particles::BowAndArrowChanged, "BowAndArrowChanged"},
      {Particles::ConfettiExplosion, "ConfettiExplosion"},
      {Particles::ArrowHitHostageChain, "ArrowHitHostageChain"},
      {Particles::FireArrowHit, "FireArrowHit"},
      {Particles::ArrowHitBalancingProp, "ArrowHitBalancingProp"},
      {Particles::AngryBotParticle, "AngryBotParticle"}};
};

}  // namespace ql
