/*
 * Turns control points into a path that can be evaluated, measured and searched by a fraction from
 * 0 to 1. Setters only mark the path dirty; the next query rebuilds the spans, the length table
 * and the bounding spheres that the queries share. A place on the path has three forms: the
 * caller's fraction, the parameter t (span index plus 0 to 1 within the span) and the length from
 * the start. The uniform flag decides whether equal fractions mean equal lengths or equal shares
 * from point to point. The private helpers read the tables without building them, so public
 * queries ensure that first.
 */
#include "engine/spline/spline_path.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace ql {
namespace {

using glm::dvec3;

// Pieces (the steps of the length table and of the projection bounds) are at most this
// long and turn at most this much, so that lengths integrate accurately and the bounding
// spheres stay tight.
constexpr double kPieceLength = 4.0;
constexpr double kPieceTurn = 10.0 * 3.14159265358979323846 / 180.0;
constexpr int kMinPiecesCurved = 2;
constexpr int kMaxPiecesPerSpan = 256;
constexpr int kPiecesPerGroup = 16;

// Five-point Gauss-Legendre rule on [-1, 1]: exact for polynomials up to degree 9.
constexpr double kGaussX[5] = {0.0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640,
                               0.9061798459386640};
constexpr double kGaussW[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665,
                               0.2369268850561891, 0.2369268850561891};

// NaN counts as 0 so that a bad fraction can never reach an index.
double Clamp01(double f) {
  if (!(f > 0)) return 0;
  return f > 1 ? 1 : f;
}

double AngleBetween(const dvec3& a, const dvec3& b) {
  const double la = glm::length(a), lb = glm::length(b);
  if (la <= 0 || lb <= 0) return 0;
  // Rounding can push the cosine of parallel vectors just past 1, where acos gives NaN; the clamp
  // prevents that.
  return std::acos(std::clamp(glm::dot(a, b) / (la * lb), -1.0, 1.0));
}

}  // namespace

void SplinePath::SetType(SplineType type) {
  type_ = type;
  dirty_ = true;
}

void SplinePath::SetPoints(std::vector<Vec3> worldPoints) {
  points_ = std::move(worldPoints);
  dirty_ = true;
}

void SplinePath::SetUniformSampling(bool uniform) {
  // The tables do not depend on this flag, but the meaning of a fraction does; marking the path
  // dirty makes the version advance and rebuilt fire at the next build.
  uniform_ = uniform;
  dirty_ = true;
}

void SplinePath::Rebuild() {
  BuildNow();
}

void SplinePath::EnsureBuilt() const {
  if (dirty_) BuildNow();
}

// Works in stages that need each other's results: filter the points, make the spans, then walk the
// spans for knots, lengths and spheres. The helpers used here do not check dirty_, so evaluating
// does not start another build.
void SplinePath::BuildNow() const {
  distinct_.clear();
  pointToDistinct_.assign(points_.size(), 0);
  for (std::size_t i = 0; i < points_.size(); ++i) {
    const dvec3 p(points_[i]);
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
      Log::Warning(
          "SplinePath on \"{}\": control point {} is not a finite position; it is left out",
          Object().Name(), i);
    } else if (distinct_.empty() || glm::length(p - distinct_.back()) > kSamePointDistance) {
      distinct_.push_back(p);
    }
    // Filled for skipped points too, so that each authored index has an entry: points A, A, B give
    // 0, 0, 1.
    pointToDistinct_[i] = distinct_.empty() ? 0 : static_cast<int>(distinct_.size()) - 1;
  }

  BuildSpans(distinct_);

  // Knots, lengths and piece bounds.
  knots_.clear();
  spanFirstKnot_.clear();
  pieceBounds_.clear();
  groupBounds_.clear();
  length_ = 0;
  if (spans_.empty()) {
    if (!distinct_.empty()) knots_.push_back({0, 0, distinct_[0], 0});
  } else {
    const bool curved = type_ == SplineType::BSpline;
    for (std::size_t i = 0; i < spans_.size(); ++i) {
      const Span& sp = spans_[i];
      // The span's Bezier control polygon is at least as long as the curve.
      const dvec3 p0 = sp.a, p3 = sp.a + sp.b + sp.c + sp.d;
      const dvec3 end = sp.b + 2.0 * sp.c + 3.0 * sp.d;
      const dvec3 p1 = p0 + sp.b / 3.0, p2 = p3 - end / 3.0;
      const double polygon = glm::length(p1 - p0) + glm::length(p2 - p1) + glm::length(p3 - p2);
      const double turn = AngleBetween(sp.b, p3 - p0) + AngleBetween(p3 - p0, end);
      // The stricter limit decides: a polygon of 10 asks for ceil(10 / 4) = 3 pieces and a turn of
      // 45 degrees for ceil(45 / 10) = 5, so the span gets 5.
      int pieces = static_cast<int>(std::ceil(polygon / kPieceLength));
      pieces = std::max(pieces, static_cast<int>(std::ceil(turn / kPieceTurn)));
      pieces = std::clamp(pieces, curved ? kMinPiecesCurved : 1, kMaxPiecesPerSpan);

      spanFirstKnot_.push_back(static_cast<int>(knots_.size()));
      for (int k = 0; k < pieces; ++k) {
        const double u0 = static_cast<double>(k) / pieces;
        const double u1 = static_cast<double>(k + 1) / pieces;
        // The knot stores the length up to the piece's start, so it must be added before length_
        // grows by the piece.
        knots_.push_back(
            {static_cast<double>(i) + u0, length_, PositionAt(i + u0), static_cast<int>(i)});
        length_ += ArcLength(static_cast<int>(i), u0, u1);

        // The piece lies inside the hull of its own Bezier control points.
        const dvec3 q0 = knots_.back().p;
        // Evaluated from this span's own coefficients, since at u1 = 1 PositionAt and DerivativeAt
        // would switch to the next span.
        const dvec3 q3 = sp.a + u1 * (sp.b + u1 * (sp.c + u1 * sp.d));
        const double du = u1 - u0;
        const dvec3 q1 = q0 + DerivativeAt(i + u0) * (du / 3.0);
        const dvec3 q2 = q3 - (sp.b + u1 * (2.0 * sp.c + 3.0 * u1 * sp.d)) * (du / 3.0);
        const dvec3 center = (q0 + q1 + q2 + q3) * 0.25;
        double radius = 0;
        for (const dvec3& q : {q0, q1, q2, q3}) radius = std::max(radius, glm::length(q - center));
        // Slightly enlarged so that rounding does not leave the curve outside its sphere, which
        // could make Project discard the piece holding the answer.
        pieceBounds_.push_back({center, radius * (1 + 1e-9) + 1e-9});
      }
    }
    // This extra entry and the closing knot let lookups read span + 1 and knot j + 1 for the last
    // span and piece as well.
    spanFirstKnot_.push_back(static_cast<int>(knots_.size()));
    knots_.push_back({MaxParam(), length_, distinct_.back(), static_cast<int>(spans_.size()) - 1});

    for (std::size_t first = 0; first < pieceBounds_.size(); first += kPiecesPerGroup) {
      const std::size_t last = std::min(first + kPiecesPerGroup, pieceBounds_.size());
      dvec3 center(0);
      for (std::size_t j = first; j < last; ++j) center += pieceBounds_[j].center;
      center /= static_cast<double>(last - first);
      double radius = 0;
      for (std::size_t j = first; j < last; ++j)
        radius =
            std::max(radius, glm::length(pieceBounds_[j].center - center) + pieceBounds_[j].radius);
      groupBounds_.push_back({center, radius * (1 + 1e-9)});
    }
  }

  // Cleared before the event so that listeners can query the finished path. A listener that
  // changes the path and queries it causes a nested build, which notifying_ keeps from raising the
  // event again.
  dirty_ = false;
  ++version_;
  if (!notifying_) {
    notifying_ = true;
    rebuilt.Invoke();
    notifying_ = false;
  }
}

void SplinePath::BuildSpans(const std::vector<dvec3>& d) const {
  spans_.clear();
  distinctParam_.clear();
  const std::size_t n = d.size();
  if (n < 2) return;
  if (type_ == SplineType::Linear) {
    for (std::size_t i = 0; i + 1 < n; ++i) {
      spans_.push_back({d[i], d[i + 1] - d[i], dvec3(0), dvec3(0)});
      distinctParam_.push_back(static_cast<double>(i));
    }
    distinctParam_.push_back(static_cast<double>(n - 1));
    return;
  }

  // The B-spline's control polygon: every point, plus two points one and two kCornerReach
  // (at most a fifth of the line each) inside each end of every line between two points. A
  // span bends only where its four control points do, so straight runs stay exactly
  // straight and a bend is rounded within that reach of its point.
  std::vector<dvec3> q;
  q.reserve(5 * n);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const dvec3 line = d[i + 1] - d[i];
    const double length = glm::length(line);
    // For a line of length 10, length / 5 is 2; if the corner reach is at least that, the control
    // points fall at 0, 2, 4, 6 and 8, and 10 comes from the next line or the final push. BuildNow
    // has dropped repeated points, so length is not zero.
    const dvec3 inset = line * (std::min(kCornerReach, length / 5) / length);
    // Control point numbers double as span parameters, so with five per line three points are
    // recorded at t = 0, 5 and 10.
    distinctParam_.push_back(static_cast<double>(q.size()));
    q.push_back(d[i]);
    q.push_back(d[i] + inset);
    q.push_back(d[i] + 2.0 * inset);
    q.push_back(d[i + 1] - 2.0 * inset);
    q.push_back(d[i + 1] - inset);
  }
  distinctParam_.push_back(static_cast<double>(q.size()));
  q.push_back(d[n - 1]);

  // Uniform cubic B-spline over q, padded at each end with the reflection of the second
  // control point so that the curve starts and ends on the end points themselves.
  auto control = [&q](std::ptrdiff_t i) {
    const std::ptrdiff_t last = static_cast<std::ptrdiff_t>(q.size()) - 1;
    // With this reflection the curve starts at ((2 q0 - q1) + 4 q0 + q1) / 6 = q0.
    if (i < 0) return 2.0 * q[0] - q[1];
    if (i > last) return 2.0 * q[last] - q[last - 1];
    return q[i];
  };
  for (std::ptrdiff_t i = 0; i + 1 < static_cast<std::ptrdiff_t>(q.size()); ++i) {
    const dvec3 p0 = control(i - 1), p1 = control(i), p2 = control(i + 1), p3 = control(i + 2);
    // Coefficients of a + b u + c u^2 + d u^3. Control values 0, 1, 2, 3 give a = 1, b = 1 and c =
    // d = 0, an even step from 1 to 2.
    spans_.push_back({(p0 + 4.0 * p1 + p2) / 6.0, (p2 - p0) / 2.0, (p0 - 2.0 * p1 + p2) / 2.0,
                      (-p0 + 3.0 * p1 - 3.0 * p2 + p3) / 6.0});
  }
}

int SplinePath::SpanOf(double t) const {
  const int last = static_cast<int>(spans_.size()) - 1;
  // NaN also lands in span 0. The path's end belongs to the last span: with 3 spans, t = 3 gives
  // span 2, where u is 1.
  if (!(t > 0)) return 0;
  return std::min(static_cast<int>(t), last);
}

int SplinePath::PieceOf(double t) const {
  const int span = SpanOf(t);
  const int first = spanFirstKnot_[span];
  const int pieces = spanFirstKnot_[span + 1] - first;
  const double u = std::clamp(t - span, 0.0, 1.0);
  // Pieces split a span evenly in u: with 4 pieces, u = 0.5 gives piece 2, and u = 1 is held to
  // piece 3.
  return first + std::min(static_cast<int>(u * pieces), pieces - 1);
}

glm::dvec3 SplinePath::PositionAt(double t) const {
  const int i = SpanOf(t);
  const Span& s = spans_[i];
  const double u = std::clamp(t - i, 0.0, 1.0);
  return s.a + u * (s.b + u * (s.c + u * s.d));
}

glm::dvec3 SplinePath::DerivativeAt(double t) const {
  const int i = SpanOf(t);
  const Span& s = spans_[i];
  const double u = std::clamp(t - i, 0.0, 1.0);
  return s.b + u * (2.0 * s.c + 3.0 * u * s.d);
}

double SplinePath::ArcLength(int span, double u0, double u1) const {
  const Span& s = spans_[span];
  const double half = (u1 - u0) / 2, mid = (u0 + u1) / 2;
  double sum = 0;
  for (int k = 0; k < 5; ++k) {
    const double u = mid + half * kGaussX[k];
    sum += kGaussW[k] * glm::length(s.b + u * (2.0 * s.c + 3.0 * u * s.d));
  }
  // The weights add up to 2, hence the half: a constant speed of 3 from u = 0.2 to 0.6 sums to 6,
  // and 6 * 0.2 = 1.2.
  return sum * half;
}

double SplinePath::LengthAtParam(double t) const {
  if (spans_.empty()) return 0;
  const int j = PieceOf(t);
  const Knot& k = knots_[j];
  const double u = std::clamp(t - k.span, 0.0, 1.0);
  return std::min(length_, k.s + ArcLength(k.span, k.t - k.span, u));
}

double SplinePath::ParamAtLength(double s) const {
  if (spans_.empty()) return 0;
  s = std::clamp(s, 0.0, length_);
  auto it = std::upper_bound(knots_.begin(), knots_.end(), s,
                             [](double value, const Knot& k) { return value < k.s; });
  // The search finds the first knot past s, so the piece starts one earlier. With knots at lengths
  // 0, 4 and 8, s = 5 gives piece 1; s = 8 would give the closing knot and is held to piece 1.
  const int j =
      std::clamp(static_cast<int>(it - knots_.begin()) - 1, 0, static_cast<int>(knots_.size()) - 2);
  const Knot& k0 = knots_[j];
  const Knot& k1 = knots_[j + 1];
  const double ds = k1.s - k0.s;
  if (ds <= 0) return k0.t;
  const int span = k0.span;
  const double u0 = k0.t - span;
  const double u1 = k1.t - span;  // 1 when the piece ends its span
  const double target = s - k0.s;
  double u = u0 + (u1 - u0) * (target / ds);
  // Newton on the arc length: it rises monotonically, so clamped steps converge quickly.
  for (int iteration = 0; iteration < 8; ++iteration) {
    const double error = ArcLength(span, u0, u) - target;
    if (std::abs(error) <= 1e-12 * (1 + length_)) break;
    const double speed = glm::length(DerivativeAt(span + u));
    if (speed <= 1e-12) break;
    u = std::clamp(u - error / speed, u0, u1);
  }
  return span + u;
}

double SplinePath::ParamAtFraction(double fraction) const {
  if (spans_.empty()) return 0;
  fraction = Clamp01(fraction);
  if (uniform_) return ParamAtLength(fraction * length_);
  // By points: even steps of fraction from one point to the next.
  const int lines = static_cast<int>(distinctParam_.size()) - 1;
  // With points at t = 0, 5 and 10 there are two lines, so fraction 0.25 gives x = 0.5, half of
  // the first line, and t = 2.5.
  const double x = fraction * lines;
  const int k = std::min(static_cast<int>(x), lines - 1);
  return distinctParam_[k] + (x - k) * (distinctParam_[k + 1] - distinctParam_[k]);
}

double SplinePath::FractionAtParam(double t) const {
  if (spans_.empty()) return 0;
  if (uniform_) return length_ > 0 ? Clamp01(LengthAtParam(t) / length_) : 0;
  const int lines = static_cast<int>(distinctParam_.size()) - 1;
  const auto it = std::upper_bound(distinctParam_.begin(), distinctParam_.end(), t);
  const int k = std::clamp(static_cast<int>(it - distinctParam_.begin()) - 1, 0, lines - 1);
  const double within = (t - distinctParam_[k]) / (distinctParam_[k + 1] - distinctParam_[k]);
  return Clamp01((k + within) / lines);
}

Vec3 SplinePath::Evaluate(double fraction) const {
  EnsureBuilt();
  if (distinct_.empty()) return Vec3(0);
  if (spans_.empty()) return Vec3(distinct_[0]);
  fraction = Clamp01(fraction);
  // The ends are the authored points themselves, not a rounding of them.
  if (fraction <= 0) return Vec3(distinct_.front());
  if (fraction >= 1) return Vec3(distinct_.back());
  return Vec3(PositionAt(ParamAtFraction(fraction)));
}

Vec3 SplinePath::Direction(double fraction) const {
  EnsureBuilt();
  if (spans_.empty()) return kForward;
  const double t = ParamAtFraction(fraction);
  dvec3 v = DerivativeAt(t);
  if (glm::length(v) <= 1e-12) {
    // The derivative can vanish at one place while the curve still moves around it, so the
    // direction comes from a small step to both sides.
    v = PositionAt(std::min(t + 1e-4, MaxParam())) - PositionAt(std::max(t - 1e-4, 0.0));
  }
  if (glm::length(v) <= 1e-12) v = distinct_.back() - distinct_.front();
  return Vec3(glm::normalize(v));
}

double SplinePath::Length() const {
  EnsureBuilt();
  return length_;
}

double SplinePath::Length(double from, double to) const {
  EnsureBuilt();
  if (spans_.empty()) return 0;
  auto at = [this](double f) {
    return uniform_ ? Clamp01(f) * length_ : LengthAtParam(ParamAtFraction(f));
  };
  // The absolute value makes the order of the two fractions irrelevant.
  return std::abs(at(to) - at(from));
}

std::pair<double, double> SplinePath::RefinePiece(const dvec3& point, int span, double u0,
                                                  double u1) const {
  // Evaluated inside the piece's own span, even at its end, where the next span starts.
  const Span& s = spans_[span];
  auto position = [&s](double u) { return s.a + u * (s.b + u * (s.c + u * s.d)); };
  auto distance2 = [&](double u) {
    const dvec3 v = position(u) - point;
    return glm::dot(v, v);
  };
  const dvec3 a = position(u0), b = position(u1);
  const dvec3 chord = b - a;
  const double chord2 = glm::dot(chord, chord);
  double u = u0;
  if (chord2 > 0) u = u0 + (u1 - u0) * std::clamp(glm::dot(point - a, chord) / chord2, 0.0, 1.0);
  // Newton on the derivative of the squared distance, kept inside the piece.
  for (int iteration = 0; iteration < 8; ++iteration) {
    const dvec3 offset = position(u) - point;
    const dvec3 d1 = s.b + u * (2.0 * s.c + 3.0 * u * s.d);
    const dvec3 d2 = 2.0 * s.c + 6.0 * u * s.d;
    const double slope = glm::dot(offset, d1);
    const double curvature = glm::dot(d1, d1) + glm::dot(offset, d2);
    // Where the curvature is not positive, Newton could head for a maximum, so the search walks a
    // quarter of the piece downhill instead.
    const double step = curvature > 0 ? -slope / curvature : (slope > 0 ? -0.25 : 0.25) * (u1 - u0);
    const double next = std::clamp(u + step, u0, u1);
    const bool settled = std::abs(next - u) <= 1e-13;
    u = next;
    if (settled) break;
  }
  std::pair<double, double> best{u, distance2(u)};
  // Newton may settle on a merely local minimum, so both ends are compared and the result is no
  // farther away than either.
  for (double end : {u0, u1}) {
    const double d2 = distance2(end);
    if (d2 < best.second) best = {end, d2};
  }
  best.first += span;
  return best;
}

double SplinePath::Project(const Vec3& pointF, double from, double to) const {
  EnsureBuilt();
  from = Clamp01(from);
  to = Clamp01(to);
  if (from > to) std::swap(from, to);
  if (spans_.empty()) return from;
  const dvec3 point(pointF);
  if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) return from;

  const double tA = ParamAtFraction(from), tB = ParamAtFraction(to);
  const int jA = PieceOf(tA), jB = PieceOf(tB);
  double best2 = std::numeric_limits<double>::infinity();
  double bestT = tA;

  auto lowerBound2 = [&point](const Bound& b) {
    const double lb = std::max(0.0, glm::length(point - b.center) - b.radius);
    return lb * lb;
  };
  auto visitGroup = [&](int g) {
    // Groups have fixed boundaries, so the outer ones are trimmed to the searched range: for
    // pieces 20 to 40, group 1 visits 20 to 31 and group 2 visits 32 to 40.
    const int first = std::max(g * kPiecesPerGroup, jA);
    const int last = std::min(g * kPiecesPerGroup + kPiecesPerGroup - 1, jB);
    for (int j = first; j <= last; ++j) {
      if (lowerBound2(pieceBounds_[j]) >= best2) continue;
      const Knot& k = knots_[j];
      // The piece's end is the next knot's start, or its span's end (u = 1).
      const double pieceEnd = knots_[j + 1].span == k.span ? knots_[j + 1].t : k.span + 1.0;
      const double t0 = std::max(k.t, tA), t1 = std::min(pieceEnd, tB);
      if (t0 > t1) continue;
      const auto [t, d2] = RefinePiece(point, k.span, t0 - k.span, t1 - k.span);
      if (d2 < best2) {
        best2 = d2;
        bestT = t;
      }
    }
  };

  // Visit the group nearest to the point first: its answer prunes most of the others.
  const int gA = jA / kPiecesPerGroup, gB = jB / kPiecesPerGroup;
  int nearest = gA;
  double nearest2 = std::numeric_limits<double>::infinity();
  for (int g = gA; g <= gB; ++g) {
    const double lb2 = lowerBound2(groupBounds_[g]);
    if (lb2 < nearest2) {
      nearest2 = lb2;
      nearest = g;
    }
  }
  visitGroup(nearest);
  for (int g = gA; g <= gB; ++g) {
    // best2 shrinks as groups are visited, so the test is made again for each group rather than
    // once beforehand.
    if (g != nearest && lowerBound2(groupBounds_[g]) < best2) visitGroup(g);
  }
  // Converting t back to a fraction can round just outside the requested range.
  return std::clamp(FractionAtParam(bestT), from, to);
}

double SplinePath::ProjectNear(const Vec3& point, double lastFraction, double reach) const {
  EnsureBuilt();
  if (!std::isfinite(lastFraction) || !(reach > 0)) return Project(point, 0, 1);
  const double from = Travel(lastFraction, -reach);
  const double to = Travel(lastFraction, reach);
  // On an evenly sampled path of length 100, a last fraction of 0.5 and a reach of 10 search 0.4
  // to 0.6; a result at 0.6 leads to a search of the whole path.
  const double near = Project(point, from, to);
  // On an inner edge the closest point may lie beyond it.
  const bool onEdge = (near <= from && from > 0) || (near >= to && to < 1);
  return onEdge ? Project(point, 0, 1) : near;
}

double SplinePath::Travel(double from, double distance) const {
  EnsureBuilt();
  from = Clamp01(from);
  if (spans_.empty() || length_ <= 0 || std::isnan(distance)) return from;
  const double start = uniform_ ? from * length_ : LengthAtParam(ParamAtFraction(from));
  // A negative distance moves back, and both ends stop the movement: on an evenly sampled path of
  // length 200, 0.25 plus 30 units is 80, or 0.4.
  const double s = std::clamp(start + distance, 0.0, length_);
  if (uniform_) return s / length_;
  return FractionAtParam(ParamAtLength(s));
}

double SplinePath::PointFraction(int index) const {
  EnsureBuilt();
  if (points_.empty() || spans_.empty()) return 0;
  index = std::clamp(index, 0, static_cast<int>(points_.size()) - 1);
  // The index counts authored points, so it is mapped through the distinct ones; a repeated point
  // gets the fraction of the one it repeats.
  return FractionAtParam(distinctParam_[pointToDistinct_[index]]);
}

int SplinePath::SampleCount() const {
  EnsureBuilt();
  return static_cast<int>(knots_.size());
}

SplineSample SplinePath::Sample(int index) const {
  const int count = SampleCount();
  if (count == 0) return {};
  index = std::clamp(index, 0, count - 1);
  // The knot count sets only how many samples there are; they are spaced evenly in fraction, so 5
  // samples lie at 0, 0.25, 0.5, 0.75 and 1.
  const double fraction = count == 1 ? 0.0 : static_cast<double>(index) / (count - 1);
  return {Evaluate(fraction), fraction};
}

std::uint64_t SplinePath::Version() const {
  // A pending change is built first and so counted; several setter calls before one query advance
  // the version once.
  EnsureBuilt();
  return version_;
}

}  // namespace ql
