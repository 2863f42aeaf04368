// Registers every component and data-asset type of the game by name.
#pragma once

namespace ql {
void RegisterGameTypes();
}
