// Windowed stand-ins for the publisher's adverts: full-screen panels with a short countdown
// and a close button (interstitials, rewarded videos, cross promotion), a banner strip, and
// small dialogs (privacy settings, the cohort menu). Closing a panel resumes the flow. The
// cross promotion is a strip of game tiles over the bottom of the end screen (it sits in the
// panel the screen keeps for it) until the game hides it.
#pragma once

#include <functional>

#include "game/runtime/kestrel_sdk.h"

namespace ql {
class World;

// The label of every panel's close button (an automated player looks for it).
inline constexpr const char* kAdvertCloseLabel = "Close";
// Reference pixels at the bottom of the screen kept for the banner advert; nothing of the
// game's screens or of the cross promotion goes below it.
inline constexpr float kBannerBandHeight = 150;

SimulatedPublisher::Presenter MakeAdvertPanels(World& world);
std::function<void()> MakeCrossPromoHider(World& world);

}  // namespace ql
