/*
 * Maps a time fraction to eased progress by arithmetic on the enum value. After Linear the entries
 * come in threes (in, out, in-out), so each family needs a single "in" curve and Shape derives the
 * other two. The enum's order must therefore match the switch in Evaluate.
 */
#include "engine/tween/ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ql {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;

float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  // The comma first moves t to the middle of its arc. Since n is d squared, neighbouring arcs meet
  // at 1: at t = 1 / d this one gives 0.25 + 0.75.
  if (t < 2 / d) return t -= 1.5f / d, n * t * t + 0.75f;
  if (t < 2.5f / d) return t -= 2.25f / d, n * t * t + 0.9375f;
  return t -= 2.625f / d, n * t * t + 0.984375f;
}

// In, out and in-out from one "in" curve.
template <class In>
float Shape(int kind, float t, In in) {
  // Out is in turned about the centre. For x * x at t = 0.25, the kinds give 0.0625, 0.4375 and
  // 0.125.
  if (kind == 0) return in(t);
  if (kind == 1) return 1 - in(1 - t);
  return t < 0.5f ? in(2 * t) * 0.5f : 1 - in(2 - 2 * t) * 0.5f;
}
}  // namespace

float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  if (ease == Ease::Linear) return t;
  // OutQuad has value 5, so index 4 gives family 1, kind 1.
  const int index = static_cast<int>(ease) - 1;
  const int family = index / 3, kind = index % 3;
  switch (family) {
    case 0: return Shape(kind, t, [](float x) { return 1 - std::cos(x * kPi / 2); });
    case 1: return Shape(kind, t, [](float x) { return x * x; });
    case 2: return Shape(kind, t, [](float x) { return x * x * x; });
    case 3: return Shape(kind, t, [](float x) { return x * x * x * x; });
    case 4: return Shape(kind, t, [](float x) { return x * x * x * x * x; });
    // The power alone would start at about 0.001 instead of 0.
    case 5: return Shape(kind, t, [](float x) { return x <= 0 ? 0.0f : std::pow(2.0f, 10 * x - 10); });
    case 6: return Shape(kind, t, [](float x) { return 1 - std::sqrt(std::max(0.0f, 1 - x * x)); });
    case 7: {
      // In-out back overshoots by the larger standard amount on each side.
      const float s = kind == 2 ? kBack * 1.525f : kBack;
      return Shape(kind, t, [s](float x) { return x * x * ((s + 1) * x - s); });
    }
    case 8:
      return Shape(kind, t, [](float x) {
        if (x <= 0 || x >= 1) return x;
        return -std::pow(2.0f, 10 * x - 10) * std::sin((x * 10 - 10.75f) * (2 * kPi / 3));
      });
    case 9: return Shape(kind, t, [](float x) { return 1 - OutBounce(1 - x); });
    default: return t;
  }
}

std::optional<Ease> EaseFromName(std::string_view name) {
  for (const auto& [value, text] : EnumNames<Ease>::kEntries) {
    if (name == text) return value;
  }
  return std::nullopt;
}

}  // namespace ql
