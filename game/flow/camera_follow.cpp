/*
 * Lets scene data start a camera shake by name, with trailing arguments that may be left out.
 */
#include "game/flow/camera_follow.h"

#include <cstdlib>

namespace ql {

bool CameraShaker::ReceiveCall(std::string_view operation, const std::vector<std::string>& args) {
  if (operation != "shake") return false;
  // From data: "shake" [duration, strength, vibrato] on the main camera.
  const float duration = args.size() > 0 ? std::strtof(args[0].c_str(), nullptr) : 0.3f;
  const float strength = args.size() > 1 ? std::strtof(args[1].c_str(), nullptr) : 1.0f;
  const int vibrato = args.size() > 2 ? std::atoi(args[2].c_str()) : 10;
  if (SceneObject* camera = GetWorld().FindWithTag("MainCamera"))
    shake(*camera, duration, strength, vibrato);
  // The call counts as handled even when there is no main camera or an earlier shake is still
  // running.
  return true;
}

}  // namespace ql
