// The level designers' tools of the program: --check-levels lists what the level checks find
// in each built level, --level-map draws each one from above (one PNG for --level N, or a
// folder with one PNG per level and a contact sheet for --levels A-B). Levels are built as
// the game scene builds them, in the cohort of the run, and never played.
#pragma once

namespace ql {
class World;
class PreferencesStore;
struct ProgramOptions;

// Runs over a world whose start-up scene is loaded; returns the program's exit code (1 when
// --check-levels found faults or a picture could not be written).
int RunLevelTools(World& world, const ProgramOptions& options, PreferencesStore& prefs);

}  // namespace ql
