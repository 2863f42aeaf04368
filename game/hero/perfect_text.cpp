#include "game/hero/perfect_text.h"

namespace ql {

void PerfectText::OnEnable() {
  if (rotationAndPosition.empty()) return;  // no spots authored: stays where it is
  const int pick = GetWorld().Rng().Range(0, static_cast<int>(rotationAndPosition.size()));
  const RotationAndPosition& spot = rotationAndPosition[static_cast<std::size_t>(pick)];
  GetTransform().SetLocalPose(spot.position, EulerToQuat(spot.rotation));
}

}  // namespace ql
