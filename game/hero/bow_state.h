// The bow's firing cycle: Loading → ReadyToFire → (tap) Fired → Loading ...
#pragma once

#include <cstdint>
#include <utility>

#include "engine/core/fields.h"

namespace ql {

enum class BowState : std::int32_t { Fired = 0, ReadyToFire = 1, Loading = 2 };

template <>
struct EnumNames<BowState> {
  static constexpr std::pair<BowState, const char*> kEntries[] = {
      {BowState::Fired, "Fired"},
      {BowState::ReadyToFire, "ReadyToFire"},
      {BowState::Loading, "Loading"}};
};

}  // namespace ql
