// Registers every component and data-asset type of the game by name.
#pragma once

namespace ql {
class AssetLibrary;

void RegisterGameTypes();
// The tags whose objects the game's components rely on carrying a component: a file with
// such an object that lacks it is a data problem.
void RequireTaggedComponents(AssetLibrary& library);
}
