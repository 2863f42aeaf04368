// Persistent storage for the player's files (preferences, analytics). On the desktop files
// are on disk once written and synced; in the browser the profile folder is a copy in memory
// of the page's IndexedDB store, loaded before the program starts, and each save must be
// written through to it.
#pragma once

namespace ql::platform {

// Writes what changed in the persistent folders through to lasting storage (the browser's
// IndexedDB); does nothing where files already last. Returns at once: the write finishes
// in the background, in order with later ones.
void PersistStorage();

}  // namespace ql::platform
