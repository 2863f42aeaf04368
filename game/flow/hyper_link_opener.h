// HyperLinkOpener: a click on a link of its rich-text label opens the link's address. Only
// http and https addresses are opened, and never through a shell; headless runs and tests
// replace the opener.
#pragma once

#include <functional>
#include <string>

#include "engine/core/world.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/ui_pointer_events.h"

namespace ql {

class HyperLinkOpener : public Component {
 public:
  // Opens a checked web address; the default asks the platform (SDL_OpenURL).
  static inline std::function<void(const std::string& url)> urlOpener;

  void Start() override;
  void OnDestroy() override;
  // Opens the link of the label under the screen point; false when there is none.
  bool OpenLinkAt(Vec2 screenPoint);
  static bool IsWebAddress(const std::string& url);

 private:
  CallbackKey clicks_;
};

}  // namespace ql
