// Windowed stand-ins for the publisher's adverts: full-screen panels with a short countdown
// and a close button (interstitials, rewarded videos, cross promotion), a banner strip, and
// small dialogs (privacy settings, the cohort menu). Closing a panel resumes the flow.
#pragma once

#include "game/runtime/kestrel_sdk.h"

namespace ql {
class World;

SimulatedPublisher::Presenter MakeAdvertPanels(World& world);

}  // namespace ql
