/*
 * Turns clicks on a rich-text label into opened web pages. Start subscribes to the object's
 * pointer events, OpenLinkAt looks up the link under the click, and an id that passes IsWebAddress
 * goes to urlOpener, or to SDL when none is set.
 */
#include "game/flow/hyper_link_opener.h"

#include <SDL.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/trace.h"

namespace ql {

bool HyperLinkOpener::IsWebAddress(const std::string& url) {
  const bool scheme = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
  // Control characters and blanks have no place in an address a player can click.
  const bool clean = std::all_of(url.begin(), url.end(), [](char c) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and fail the
    // comparison, so UTF-8 addresses would be refused.
    return static_cast<unsigned char>(c) > 0x20 && c != 0x7f;
  });
  return scheme && clean && url.size() < 2048;
}

void HyperLinkOpener::Start() {
  if (auto* events = Get<UiPointerEvents>()) {
    clicks_ = events->onClick.Add([this](const UiPointerEvent& e) { OpenLinkAt(e.position); });
  }
}

void HyperLinkOpener::OnDestroy() {
  // The callback captured this, so it must not outlive the component.
  if (auto* events = Get<UiPointerEvents>()) events->onClick.Remove(clicks_);
}

bool HyperLinkOpener::OpenLinkAt(Vec2 screenPoint) {
  RichTextLabel* label = Get<RichTextLabel>();
  if (!label) return false;
  const int index = label->FindLinkAt(screenPoint);
  // Must come before the cast below, which would turn a negative index into a huge one.
  if (index < 0) return false;
  const std::string url = label->Links()[static_cast<std::size_t>(index)].id;
  if (!IsWebAddress(url)) {
    Log::Warning("Not opening the link \"{}\": only http and https addresses are opened", url);
    return false;
  }
  Trace::Record("open_url", {{"url", url}});
  if (urlOpener) {
    urlOpener(url);
  } else if (SDL_OpenURL(url.c_str()) != 0) {
    Log::Warning("Cannot open {}: {}", url, SDL_GetError());
  }
  // True means an accepted link was handed on; an SDL failure is only logged.
  return true;
}

}  // namespace ql
