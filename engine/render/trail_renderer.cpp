/*
 * Records where an object has been and draws it as a camera-facing ribbon. LateUpdate stamps
 * points with game time, newest at the back, so expired ones leave from the front; CollectDraws
 * walks them in reverse and widens each into a left and right edge. Both share head_ and now_, so
 * drawing uses the state of the last update.
 */
#include "engine/render/trail_renderer.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace ql {

void TrailRenderer::OnEnable() {
  Renderer::OnEnable();
  // A trail re-enabled elsewhere starts afresh rather than drawing a line from its old place.
  points_.clear();
  head_ = GetTransform().Position();
  now_ = GetWorld().Time().Time();
}

void TrailRenderer::LateUpdate() {
  now_ = GetWorld().Time().Time();
  head_ = GetTransform().Position();
  while (!points_.empty() && now_ - points_.front().born > time_) points_.pop_front();
  // Expiry runs before this test, so a trail that stops emitting still shrinks away.
  if (!emitting_) return;
  if (points_.empty() || glm::length(head_ - points_.back().position) >= minVertexDistance_) {
    points_.push_back({head_, now_});
  }
}

void TrailRenderer::CollectDraws(DrawCollector& out) const {
  if (points_.empty()) return;
  Vec4 tint(1);
  if (const Material* m = SharedMaterial()) {
    if (const Color* c = Overrides().FindColor("_Color")) {
      tint = {c->r, c->g, c->b, c->a};
    } else if (const Color* mc = m->FindColor("_Color")) {
      tint = {mc->r, mc->g, mc->b, mc->a};
    }
  }
  // The ribbon runs from the head (newest) back through the stored points.
  std::vector<Vec3> pts;
  std::vector<float> ages;
  pts.reserve(points_.size() + 1);
  if (emitting_) {
    pts.push_back(head_);
    ages.push_back(0);
  }
  for (auto it = points_.rbegin(); it != points_.rend(); ++it) {
    // Right after a point is stored it equals the head; keeping both would give a segment with no
    // direction.
    if (!pts.empty() && glm::length(it->position - pts.back()) < 1e-5f) continue;
    pts.push_back(it->position);
    ages.push_back(static_cast<float>(now_ - it->born));
  }
  if (pts.size() < 2) return;
  const float life = time_ > 0 ? time_ : 1e-3f;
  out.BeginSprites(additive_ ? SpriteBlend::Additive : SpriteBlend::Alpha, SpriteShape::Square);
  std::vector<SpriteVertex>& v = out.SpriteVertices();
  auto edge = [&](std::size_t i, Vec3& left, Vec3& right, Vec4& color) {
    // The last point has no successor and reuses the direction of the segment before it.
    const Vec3 along = i + 1 < pts.size() ? pts[i] - pts[i + 1] : pts[i - 1] - pts[i];
    const Vec3 toCamera = out.CameraPosition() - pts[i];
    Vec3 side = glm::cross(along, toCamera);
    const float len = glm::length(side);
    // A segment pointing straight at the camera has no sideways direction, so the camera's right
    // stands in.
    side = len > 1e-6f ? side / len : out.CameraRight();
    const float t = glm::clamp(ages[i] / life, 0.0f, 1.0f);
    // Half the width goes to each side: with the defaults, age 0.175 of 0.35 gives t = 0.5, full
    // width 0.4 and 0.2 per side.
    const float width = glm::mix(startWidth_, endWidth_, t) * 0.5f;
    left = pts[i] - side * width;
    right = pts[i] + side * width;
    const Vec4 a(startColor_.r, startColor_.g, startColor_.b, startColor_.a);
    const Vec4 b(endColor_.r, endColor_.g, endColor_.b, endColor_.a);
    color = glm::mix(a, b, t) * tint;
  };
  Vec3 l0, r0, l1, r1;
  Vec4 c0, c1;
  edge(0, l0, r0, c0);
  for (std::size_t i = 1; i < pts.size(); ++i) {
    edge(i, l1, r1, c1);
    const SpriteVertex a{l0, c0, {-1, 0}}, b{r0, c0, {1, 0}}, c{r1, c1, {1, 0}}, d{l1, c1, {-1, 0}};
    v.insert(v.end(), {a, b, c, a, c, d});
    l0 = l1;
    r0 = r1;
    c0 = c1;
  }
  out.EndSprites(pts.front());
}

}  // namespace ql
