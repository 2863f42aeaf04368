// TrailRenderer: a ribbon behind a moving object (arrows), facing the camera, as wide as
// `startWidth` at the object and `endWidth` at its tail, fading from `startColor` to
// `endColor` (times the slot-0 material's "_Color"). Points are dropped after `time` seconds
// of game time. Costs: a point every `minVertexDistance` units of travel; 6 vertices per
// segment drawn.
#pragma once

#include <deque>

#include "engine/render/draw_list.h"
#include "engine/render/renderer.h"

namespace ql {

class TrailRenderer : public Renderer {
 public:
  void OnEnable() override;
  void LateUpdate() override;

  // Drops every point (a pooled arrow reused elsewhere must not draw a line back).
  void Clear() { points_.clear(); }
  bool Emitting() const { return emitting_; }
  void SetEmitting(bool on) { emitting_ = on; }
  float Time() const { return time_; }
  void SetTime(float seconds) { time_ = seconds; }
  void SetWidths(float start, float end) {
    startWidth_ = start;
    endWidth_ = end;
  }
  void SetColors(const Color& start, const Color& end) {
    startColor_ = start;
    endColor_ = end;
  }
  int PointCount() const { return static_cast<int>(points_.size()); }

  void CollectDraws(DrawCollector& out) const override;

  static void DeclareFields(FieldList<TrailRenderer>& f) {
    f.Inherit<Renderer>()
        .Add("time", &TrailRenderer::time_)
        .Range(0, 60)
        .Add("startWidth", &TrailRenderer::startWidth_)
        .Range(0, 1000)
        .Add("endWidth", &TrailRenderer::endWidth_)
        .Range(0, 1000)
        .Add("startColor", &TrailRenderer::startColor_)
        .Add("endColor", &TrailRenderer::endColor_)
        .Add("minVertexDistance", &TrailRenderer::minVertexDistance_)
        .Range(0.001, 1000)
        .Add("emitting", &TrailRenderer::emitting_)
        .Add("additive", &TrailRenderer::additive_);
  }

 private:
  struct Point {
    Vec3 position;
    double born;
  };

  float time_ = 0.35f;
  float startWidth_ = 0.8f;
  float endWidth_ = 0;
  Color startColor_{1, 1, 1, 0.9f};
  Color endColor_{1, 1, 1, 0};
  float minVertexDistance_ = 0.5f;
  bool emitting_ = true;
  bool additive_ = false;
  std::deque<Point> points_;
  Vec3 head_{0};  // the object's position at the last update
  double now_ = 0;
};

}  // namespace ql
