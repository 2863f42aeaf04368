// Snapshots: PNG files of what the main camera sees, also with no display (a hidden
// offscreen GL context), and the PNG writer the windowed driver uses for screenshots.
// Guarantees: a PNG is written whole or not at all (a fresh temporary file, then rename), and
// only over a regular file or a new name, never through a link or onto a device; every
// failure returns false with a message naming the file. Costs: RenderWorldToPng opens and
// closes a GL context per call (tens of milliseconds) unless one is already current.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ql {

class World;

// rgba: width x height x 4 bytes, top row first.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string* error);

struct SnapshotOptions {
  int width = 540;
  int height = 960;
  int msaaSamples = 4;
  std::string textureRoot;
  // Drawn over the 3D frame before it is read back, with the context current and the
  // frame's framebuffer bound (the interface's overlay, which this module does not know).
  std::function<void(int width, int height)> overlay;
};

// Renders the world's current state (no frame step) and writes it as a PNG.
bool RenderWorldToPng(World& world, const std::string& path, const SnapshotOptions& options,
                      std::string* error);

// Renders the world's current state offscreen and returns its pixels (RGBA, top row first);
// empty with a message when no GL context can be had. For tests and tools.
std::vector<std::uint8_t> RenderWorldToPixels(World& world, const SnapshotOptions& options,
                                              std::string* error);

}  // namespace ql
