// The hero's states along a run.
#pragma once

#include <cstdint>
#include <utility>

#include "engine/core/fields.h"

namespace ql {

// Run and ToFinish share the running code, ToPause brakes and Pause holds; the hero's update never
// leaves Dead or ReachedFinish.
enum class HeroState : std::int32_t {
  Run = 0,
  ToPause = 1,
  Pause = 2,
  Dead = 3,
  ToFinish = 4,
  ReachedFinish = 5
};

template <>
struct EnumNames<HeroState> {
  // A new state needs its entry here as well.
  static constexpr std::pair<HeroState, const char*> kEntries[] = {
      {HeroState::Run, "Run"},           {HeroState::ToPause, "ToPause"},
      {HeroState::Pause, "Pause"},       {HeroState::Dead, "Dead"},
      {HeroState::ToFinish, "ToFinish"}, {HeroState::ReachedFinish, "ReachedFinish"}};
};

}  // namespace ql
