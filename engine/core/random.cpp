/*
 * Expands a 64-bit seed into four state words and derives integers and floats from them; every
 * draw goes through NextU32 and advances the state.
 */
#include "engine/core/random.h"

namespace ql {
namespace {
// k must be 1 to 31, as a shift by 32 is undefined.
std::uint32_t Rotl(std::uint32_t x, int k) {
  return (x << k) | (x >> (32 - k));
}
}  // namespace

void Random::Seed(std::uint64_t seed) {
  for (auto& word : state_) {
    seed += 0x9e3779b97f4a7c15ull;
    std::uint64_t z = seed;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    word = static_cast<std::uint32_t>((z ^ (z >> 31)) >> 16);
  }
  // An all-zero state would produce zeros for ever.
  if ((state_[0] | state_[1] | state_[2] | state_[3]) == 0) state_[0] = 1;
}

std::uint32_t Random::NextU32() {
  const std::uint32_t result = Rotl(state_[1] * 5, 7) * 9;
  const std::uint32_t t = state_[1] << 9;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = Rotl(state_[3], 11);
  return result;
}

float Random::Value() {
  // 24 bits fit a float's mantissa exactly; dividing by 2^24 - 1 makes 1 reachable.
  return static_cast<float>(NextU32() >> 8) / static_cast<float>((1u << 24) - 1);
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  // Subtracted in 64 bits, because the distance between two ints can overflow an int.
  const std::uint32_t span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
  // Rejection keeps every value equally likely.
  const std::uint32_t limit = UINT32_MAX - (UINT32_MAX % span);
  // For a span of 6 the limit is 4294967292, a multiple of 6, and the four draws from there up are
  // repeated.
  std::uint32_t r;
  do {
    r = NextU32();
  } while (r >= limit);
  return static_cast<int>(static_cast<std::int64_t>(min) + r % span);
}

float Random::Range(float min, float max) {
  return min + (max - min) * Value();
}

}  // namespace ql
