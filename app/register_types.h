// Registers every component and data-asset type of the engine and the game by name, so that
// data files can name them. Called once at start, before any data is read.
#pragma once

namespace ql {
void RegisterAllTypes();
}
