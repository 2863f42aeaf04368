// Bot kinds and recorded states.
#pragma once

#include <cstdint>
#include <utility>

#include "engine/core/fields.h"

namespace ql {

// Bot::RegisterStates switches on this to pick a type's overrides. A new type needs a row in
// EnumNames<BotType>, and a case there if it has states of its own.
enum class BotType : std::int32_t {
  Default = 0,
  Giant = 1,
  HulkWithGun = 2,
  Ninja = 3,
  HoldingHostage = 4,
  BotInBike = 5
};

// Bot::RegisterStates uses these numbers as table indices, so they must stay unique, non-negative
// and within the table's size. They run from 0 to 12, which takes 13 slots.
enum class BotState : std::int32_t {
  Idle = 0,
  ForcedIdle = 1,
  Walking = 2,
  HitWithExplosion = 3,
  Hit = 4,
  HitWithFrostArrow = 5,
  HitWithCombo1Arrow = 6,
  HitWithExplosiveArrow = 7,
  PropDestroyed = 8,
  Rebalancing = 9,
  RebalancingAfterPropDestroyed = 10,
  KillWithFinalShot = 11,
  Dead = 12,
};

// The first recorded cause of a bot's death.
enum class DeathType : std::int32_t {
  // Zero, so a zero-initialized DeathType reads as no recorded cause.
  NONE = 0,
  LOW_HEALTH = 1,
  HEAD_SHOT = 2,
  OFF_PLATFORM = 3,
  WATER = 4,
  WALL = 5,
  EXPLOSION = 6,
  AERIAL = 7,
};

// Nothing ties these rows to the enum: a value added above without a row here still compiles but
// has no name in the table.
template <>
struct EnumNames<BotType> {
  static constexpr std::pair<BotType, const char*> kEntries[] = {
      {BotType::Default, "Default"},
      {BotType::Giant, "Giant"},
      {BotType::HulkWithGun, "HulkWithGun"},
      {BotType::Ninja, "Ninja"},
      {BotType::HoldingHostage, "HoldingHostage"},
      {BotType::BotInBike, "BotInBike"}};
};

// Lists all 13 states, including the two that have no default state object.
template <>
struct EnumNames<BotState> {
  static constexpr std::pair<BotState, const char*> kEntries[] = {
      {BotState::Idle, "Idle"},
      {BotState::ForcedIdle, "ForcedIdle"},
      {BotState::Walking, "Walking"},
      {BotState::HitWithExplosion, "HitWithExplosion"},
      {BotState::Hit, "Hit"},
      {BotState::HitWithFrostArrow, "HitWithFrostArrow"},
      {BotState::HitWithCombo1Arrow, "HitWithCombo1Arrow"},
      {BotState::HitWithExplosiveArrow, "HitWithExplosiveArrow"},
      {BotState::PropDestroyed, "PropDestroyed"},
      {BotState::Rebalancing, "Rebalancing"},
      {BotState::RebalancingAfterPropDestroyed, "RebalancingAfterPropDestroyed"},
      {BotState::KillWithFinalShot, "KillWithFinalShot"},
      {BotState::Dead, "Dead"}};
};

template <>
struct EnumNames<DeathType> {
  static constexpr std::pair<DeathType, const char*> kEntries[] = {
      {DeathType::NONE, "NONE"},           {DeathType::LOW_HEALTH, "LOW_HEALTH"},
      {DeathType::HEAD_SHOT, "HEAD_SHOT"}, {DeathType::OFF_PLATFORM, "OFF_PLATFORM"},
      {DeathType::WATER, "WATER"},         {DeathType::WALL, "WALL"},
      {DeathType::EXPLOSION, "EXPLOSION"}, {DeathType::AERIAL, "AERIAL"}};
};

// States in which the hero may choose the bot as its look-at target.
inline bool IsTargetableBotState(BotState s) {
  // Names the excluded states, so a newly added state is targetable unless it is added here. A bot
  // in Hit can be chosen; one in Dead cannot.
  return s != BotState::ForcedIdle && s != BotState::HitWithExplosion &&
         s != BotState::KillWithFinalShot && s != BotState::Dead;
}

}  // namespace ql
