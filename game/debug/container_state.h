// ContainerState: what the debug panel shows: a band at the bottom (Minimized), nearly the
// whole screen (Maximized), or nothing but the open button (Closed).
#pragma once

#include <cstdint>

#include "engine/core/fields.h"

namespace ql {

enum class ContainerState : std::int32_t { Minimized = 0, Maximized = 1, Closed = 2 };

template <>
struct EnumNames<ContainerState> {
  static constexpr std::pair<ContainerState, const char*> kEntries[] = {
      {ContainerState::Minimized, "Minimized"},
      {ContainerState::Maximized, "Maximized"},
      {ContainerState::Closed, "Closed"}};
};

}  // namespace ql
