// SplinePath: a path through control points given in world space, kept as a component on a
// scene object (the object's own transform does not move the path). Positions, directions,
// lengths and projections are asked for by fraction: 0 is the first point, 1 the last.
//
// Shape. BSpline is a smooth (C2) uniform cubic B-spline over the control points. It starts
// exactly at the first point and ends exactly at the last (the ends are padded with the
// reflection of their neighbour). So that a runner does not cut corners, the B-spline's own
// control polygon also holds points one and two kCornerReach inside each end of every line
// between two points (a fifth of the line each when it is shorter): straight runs stay
// exactly straight up to that reach of a point, and each bend is rounded within it, passing
// inside the point by at most about a quarter of the reach at a right angle (a third at a
// hairpin) instead of the sixth of the whole bend a plain B-spline cuts. Like any B-spline it
// never overshoots: the path stays within the hull of nearby points, with no bulges or
// loops past a bend. Linear joins the points with straight lines. Control points closer than
// kSamePointDistance to the previous one count once, so repeated points (sections laid end to end
// share their joint) never make cusps or zero divisions.
//
// Fractions. With uniform sampling on, a fraction is the same fraction of the length:
// Evaluate(0.5) is halfway along. With it off, fractions go by points: the curve's passage
// by distinct point i is at fraction i / (n - 1) of n, and fractions run evenly between.
//
// Degenerate paths. No points: Evaluate gives the origin, Direction +Z, every length 0,
// Project and Travel give their start fraction clamped to 0..1, no samples. One distinct
// point: the same, except that Evaluate gives that point and there is one sample.
//
// Guarantees: Project finds the closest point over the whole requested range (a bound on
// every piece of the curve rules pieces out; there is no local search to stick in a bend);
// a fraction outside 0..1 is clamped; Evaluate(Travel(f, d)) is d further along the path.
// Does not: close loops, follow its object's transform, or hold per-point tangents, sizes
// or colours. Not thread safe: queries rebuild lazily after a change.
// Cost: a rebuild is linear in the number of points (five polynomial spans per line between
// two points, cut into about 10 pieces per line for lengths and bounds; about 1.5 KB per
// point, 0.25 ms for a 200-point path). Evaluate, Direction, Length and Travel are a binary
// search and a few curve evaluations (about 0.2 us); Project scans one bounding sphere per
// 16 pieces and refines only the pieces that could hold the answer (about 1.5 us on a
// 200-point path; bench/spline measures both).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/callback_list.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/math.h"

namespace ql {

enum class SplineType { BSpline, Linear };

template <>
struct EnumNames<SplineType> {
  static constexpr std::pair<SplineType, const char*> kEntries[] = {
      {SplineType::BSpline, "BSpline"}, {SplineType::Linear, "Linear"}};
};

// One of the evenly spread samples: Sample(i) sits at fraction i / (SampleCount() - 1).
struct SplineSample {
  Vec3 position{0};
  double fraction = 0;
};

class SplinePath : public Component {
 public:
  // Control points nearer than this (world units) to the previous one count once.
  static constexpr double kSamePointDistance = 1e-4;
  // How far from a control point (world units) a B-spline bend may start rounding.
  static constexpr double kCornerReach = 4.0;

  void SetType(SplineType type);
  SplineType Type() const { return type_; }
  void SetPoints(std::vector<Vec3> worldPoints);
  const std::vector<Vec3>& Points() const { return points_; }
  void SetUniformSampling(bool uniform);
  bool UniformSampling() const { return uniform_; }

  // Rebuilds now; queries also rebuild by themselves after any change.
  void Rebuild();

  Vec3 Evaluate(double fraction) const;
  // Unit tangent, pointing toward fraction 1 (+Z for a path with no length).
  Vec3 Direction(double fraction) const;
  double Length() const;
  // Length of the path between two fractions, in either order (never negative).
  double Length(double from, double to) const;
  // Fraction of the point of the path closest to `point`, searched within [from, to].
  double Project(const Vec3& point, double from = 0, double to = 1) const;
  // Project for a point that moved little since it was last projected at `lastFraction`:
  // searches only the part of the path within `reach` world units of that fraction, so its
  // cost does not grow with the length of the path. When the answer lands on the edge of
  // that part (the point went further), it searches the whole path instead.
  double ProjectNear(const Vec3& point, double lastFraction, double reach) const;
  // Fraction reached after moving `distance` world units along the path from `from`
  // (negative moves back toward 0); stops at 0 and 1.
  double Travel(double from, double distance) const;
  // Fraction where the path passes control point i (as set, repeats included): the point
  // itself for Linear and at the ends, the middle of its rounded bend otherwise. i is
  // clamped to the points.
  double PointFraction(int index) const;

  int SampleCount() const;
  SplineSample Sample(int index) const;
  // Bumped by every rebuild: lets caches built from the path (meshes) see it changed.
  std::uint64_t Version() const;

  // Raised after every rebuild, including lazy ones. A rebuild made by one of its handlers
  // is not announced again (that would never end).
  CallbackList<> rebuilt;

  void Awake() override { dirty_ = true; }

  static void DeclareFields(FieldList<SplinePath>& f) {
    f.Add("points", &SplinePath::points_)
        .Add("type", &SplinePath::type_)
        .Add("uniform", &SplinePath::uniform_);
  }

 private:
  // One polynomial span of the curve: C(u) = a + u (b + u (c + u d)), u in 0..1. The path
  // parameter t runs from 0 to the number of spans; span i covers [i, i + 1].
  struct Span {
    glm::dvec3 a, b, c, d;
  };
  // Boundary between two pieces: the path parameter (span index + u), length from the start
  // and position. Piece j runs from sample j to sample j + 1 inside span `span`.
  struct Knot {
    double t;
    double s;
    glm::dvec3 p;
    int span;
  };
  // A sphere holding a piece (or a run of pieces) of the curve.
  struct Bound {
    glm::dvec3 center;
    double radius;
  };

  void EnsureBuilt() const;
  void BuildNow() const;
  void BuildSpans(const std::vector<glm::dvec3>& points) const;

  glm::dvec3 PositionAt(double t) const;
  glm::dvec3 DerivativeAt(double t) const;
  int SpanOf(double t) const;
  int PieceOf(double t) const;
  double ArcLength(int span, double u0, double u1) const;
  double LengthAtParam(double t) const;
  double ParamAtLength(double s) const;
  double ParamAtFraction(double fraction) const;
  double FractionAtParam(double t) const;
  double MaxParam() const { return static_cast<double>(spans_.size()); }
  // Closest point to `point` on span `span` between u0 and u1 (one piece or part of one):
  // its path parameter and squared distance.
  std::pair<double, double> RefinePiece(const glm::dvec3& point, int span, double u0,
                                        double u1) const;

  std::vector<Vec3> points_;
  SplineType type_ = SplineType::BSpline;
  bool uniform_ = false;

  mutable bool dirty_ = true;
  mutable bool notifying_ = false;
  mutable std::uint64_t version_ = 0;
  mutable std::vector<glm::dvec3> distinct_;  // the points that count, in order
  mutable std::vector<int> pointToDistinct_;
  mutable std::vector<double> distinctParam_;  // path parameter of each distinct point
  mutable std::vector<Span> spans_;
  mutable std::vector<int> spanFirstKnot_;  // knot index where each span starts; one extra
  mutable std::vector<Knot> knots_;
  mutable std::vector<Bound> pieceBounds_;  // one per piece
  mutable std::vector<Bound> groupBounds_;  // one per kPiecesPerGroup pieces
  mutable double length_ = 0;
};

}  // namespace ql
