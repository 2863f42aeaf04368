// The engine's random generator: xoshiro128** seeded through splitmix64. The same seed gives
// the same sequence on every machine and compiler, because no standard distribution is used.
// Integer ranges are [min, max), float ranges are [min, max]. Not for cryptography.
#pragma once

#include <cstdint>

namespace ql {

class Random {
 public:
  explicit Random(std::uint64_t seed = 0x5eed) { Seed(seed); }

  void Seed(std::uint64_t seed);

  std::uint32_t NextU32();
  // A float in [0, 1], both ends reachable.
  float Value();
  // An integer in [min, max); min when max <= min.
  int Range(int min, int max);
  // A float in [min, max].
  float Range(float min, float max);

 private:
  std::uint32_t state_[4];
};

}  // namespace ql
