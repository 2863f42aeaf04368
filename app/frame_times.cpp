/*
 * Sorts each frame interval into a fixed histogram and a short list of the slowest frames.
 * Percentiles are read from the histogram alone, so they are bucket edges and not exact times. The
 * total and the frame count give the average rate.
 */
#include "app/frame_times.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ql {

void FrameTimes::Add(double seconds) {
  // A bad interval still counts as a frame, of zero length; converting NaN or infinity to an
  // integer below would be undefined.
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  const long frame = frames_++;
  total_ += seconds;
  // For example, 0.0167 s falls in bucket 66, whose upper edge is 16.75 ms; 0.7 s is clamped into
  // bucket 1999.
  const auto bucket = static_cast<long>(seconds / kBucketSeconds);
  ++buckets_[static_cast<std::size_t>(std::clamp<long>(bucket, 0, kBuckets - 1))];
  // Keep the slowest few, slowest first: insert where it belongs, the last one drops out.
  auto it = std::find_if(slowest_.begin(), slowest_.end(),
                         [&](const Slow& s) { return s.frame < 0 || seconds > s.seconds; });
  if (it == slowest_.end()) return;
  std::move_backward(it, slowest_.end() - 1, slowest_.end());
  *it = Slow{frame, seconds};
}

double FrameTimes::Percentile(double share) const {
  if (frames_ == 0) return 0;
  const double wanted = std::clamp(share, 0.0, 1.0) * static_cast<double>(frames_);
  double seen = 0;
  for (int i = 0; i < kBuckets; ++i) {
    seen += buckets_[static_cast<std::size_t>(i)];
    // With a share of 0, the second test skips empty leading buckets, so the answer is the fastest
    // occupied one.
    if (seen >= wanted && seen > 0) return (i + 1) * kBucketSeconds;
  }
  return kBuckets * kBucketSeconds;
}

std::string FrameTimes::Report() const {
  if (frames_ == 0) return "No frames were drawn.";
  char line[512];
  const double fps = total_ > 0 ? static_cast<double>(frames_) / total_ : 0;
  int n = std::snprintf(line, sizeof line,
                        "%ld frames in %.2f s: %.1f frames a second; median %.1f ms, 95th "
                        "percentile %.1f ms, 99th %.1f ms; slowest:",
                        frames_, total_, fps, Percentile(0.5) * 1000, Percentile(0.95) * 1000,
                        Percentile(0.99) * 1000);
  std::string out(line, static_cast<std::size_t>(std::max(n, 0)));
  for (const Slow& s : slowest_) {
    if (s.frame < 0) break;
    n = std::snprintf(line, sizeof line, " frame %ld %.1f ms,", s.frame, s.seconds * 1000);
    out.append(line, static_cast<std::size_t>(std::max(n, 0)));
  }
  // At least one slow frame was listed, so this replaces its trailing comma.
  out.back() = '.';
  return out;
}

}  // namespace ql
