#include "engine/spline/spline_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace ql {
namespace {

// A level-like path: bends both ways, a climb and a drop, uneven spacing and a joint
// repeated where two sections meet.
const std::vector<Vec3> kWinding = {{0, 0, 0},      {0, 0, 40},   {20, 2, 80},
                                    {20, 5, 120},   {20, 5, 120}, {-10, 0, 160},
                                    {-10, -5, 175}, {0, 0, 240},  {30, 0, 260}};
// A hairpin: out along z = 0..50 at x = 0, back at x = 12.
const std::vector<Vec3> kHairpin = {{0, 0, 0}, {0, 0, 50}, {6, 0, 56}, {12, 0, 50}, {12, 0, 0}};

struct Variant {
  const char* what;
  SplineType type;
  bool uniform;
};
const Variant kVariants[] = {{"b-spline by points", SplineType::BSpline, false},
                             {"b-spline uniform", SplineType::BSpline, true},
                             {"linear by points", SplineType::Linear, false},
                             {"linear uniform", SplineType::Linear, true}};

class SplinePathTest : public ::testing::Test {
 protected:
  SplinePath& Make(const std::vector<Vec3>& points, SplineType type = SplineType::BSpline,
                   bool uniform = false) {
    SplinePath& path = world.CreateObject("Path").AddComponent<SplinePath>();
    path.SetType(type);
    path.SetUniformSampling(uniform);
    path.SetPoints(points);
    path.Rebuild();
    return path;
  }
  // Length measured independently: a fine polyline through evaluated positions.
  static double PolylineLength(const SplinePath& path, double from, double to, int steps = 20000) {
    double length = 0;
    Vec3 previous = path.Evaluate(from);
    for (int i = 1; i <= steps; ++i) {
      const Vec3 p = path.Evaluate(from + (to - from) * i / steps);
      length += glm::length(p - previous);
      previous = p;
    }
    return length;
  }

  World world;
};

TEST_F(SplinePathTest, ProjectingTheSamplesGivesBackTheirFractions) {
  for (const std::vector<Vec3>* points : {&kWinding, &kHairpin}) {
    for (const Variant& v : kVariants) {
      SCOPED_TRACE(v.what);
      SplinePath& path = Make(*points, v.type, v.uniform);
      ASSERT_GT(path.SampleCount(), 20);
      for (int i = 0; i < path.SampleCount(); ++i) {
        const SplineSample s = path.Sample(i);
        ASSERT_NEAR(path.Project(s.position), s.fraction, 0.001) << "sample " << i;
      }
    }
  }
}

// A point walked along a long path and projected from its last fraction each step gets the
// whole-path answer; one that jumped beyond the searched reach still does.
TEST_F(SplinePathTest, ProjectNearFollowsAMovingPointAndFallsBackAfterAJump) {
  std::vector<Vec3> points;
  for (int i = 0; i < 400; ++i) points.push_back({(i % 2) * 15.0f, 0, i * 40.0f});
  SplinePath& path = Make(points, SplineType::BSpline, true);
  double last = path.Project(points[0], 0, 1);
  for (int step = 0; step < 200; ++step) {
    const Vec3 walker = path.Evaluate(step / 199.0) + Vec3(3, 1, 0);
    last = path.ProjectNear(walker, last, 100);
    ASSERT_NEAR(last, path.Project(walker, 0, 1), 1e-9) << "step " << step;
  }
  const Vec3 far = path.Evaluate(0.9);
  EXPECT_NEAR(path.ProjectNear(far, 0.1, 100), 0.9, 1e-6) << "a jump across the path";
  EXPECT_NEAR(path.ProjectNear(far, std::nan(""), 100), 0.9, 1e-6) << "no last fraction";
}

TEST_F(SplinePathTest, EndsAreTheFirstAndLastPointsExactly) {
  for (const Variant& v : kVariants) {
    SCOPED_TRACE(v.what);
    SplinePath& path = Make(kWinding, v.type, v.uniform);
    for (double f : {0.0, -0.5, -1e9}) EXPECT_EQ(path.Evaluate(f), kWinding.front());
    for (double f : {1.0, 1.5, 1e9}) EXPECT_EQ(path.Evaluate(f), kWinding.back());
    EXPECT_EQ(path.Evaluate(std::nan("")), kWinding.front());
  }
}

TEST_F(SplinePathTest, BSplineHugsThePointsWithoutCuttingOrOvershootingBends) {
  constexpr double kReach = SplinePath::kCornerReach;
  // A right angle between long straight runs: a plain B-spline over these points would
  // pass 10 units inside the corner; the runner must stay within a quarter of the reach.
  const std::vector<Vec3> corner = {{0, 0, 0}, {0, 0, 60}, {60, 0, 60}, {60, 0, 120}};
  for (bool uniform : {false, true}) {
    SCOPED_TRACE(uniform ? "uniform" : "by points");
    SplinePath& path = Make(corner, SplineType::BSpline, uniform);
    const double cut = glm::length(path.Evaluate(path.PointFraction(1)) - corner[1]);
    EXPECT_LT(cut, 0.25 * kReach);
    EXPECT_GT(cut, 0.0);  // rounded, not kinked
    for (int i = 0; i <= 1000; ++i) {
      const Vec3 p = path.Evaluate(i / 1000.0);
      // Straight until the reach of the corner, and never outside the corners.
      if (p.z < 60 - kReach - 1e-3) {
        EXPECT_NEAR(p.x, 0, 1e-4) << "at " << p.z;
      }
      if (p.x < 30) {
        EXPECT_LE(p.z, 60 + 1e-4);
      }
      EXPECT_GE(p.x, -1e-4);
      EXPECT_LE(p.x, 60 + 1e-4);
    }
  }
  // The hairpin stays between its two branches and below its top.
  SplinePath& hairpin = Make(kHairpin);
  for (int i = 0; i <= 1000; ++i) {
    const Vec3 p = hairpin.Evaluate(i / 1000.0);
    EXPECT_GE(p.x, -1e-4);
    EXPECT_LE(p.x, 12 + 1e-4);
    EXPECT_LE(p.z, 56 + 1e-4);
  }
  // Every authored point of a winding path is passed within a third of the reach.
  SplinePath& path = Make(kWinding);
  for (int i = 0; i < static_cast<int>(kWinding.size()); ++i)
    EXPECT_LT(glm::length(path.Evaluate(path.PointFraction(i)) - kWinding[i]), kReach / 3)
        << "point " << i;
  // By points, distinct point i of n is at i / (n - 1); the repeated joint shares one.
  EXPECT_NEAR(path.PointFraction(2), 2.0 / 7, 1e-12);
  EXPECT_EQ(path.PointFraction(3), path.PointFraction(4));
}

TEST_F(SplinePathTest, UniformSamplingMakesFractionsFractionsOfTheLength) {
  // Spans of 10 and 90 units: by points, 0.5 is the second point, 10 units along.
  const std::vector<Vec3> uneven = {{0, 0, 0}, {0, 0, 10}, {0, 0, 100}};
  SplinePath& byPoints = Make(uneven, SplineType::Linear, false);
  EXPECT_NEAR(byPoints.Length(0, 0.5), 10, 1e-9);

  for (const std::vector<Vec3>* points : {&uneven, &kWinding, &kHairpin}) {
    for (SplineType type : {SplineType::BSpline, SplineType::Linear}) {
      SplinePath& path = Make(*points, type, true);
      const double length = path.Length();
      EXPECT_NEAR(PolylineLength(path, 0, 1), length, 1e-4 * length);
      EXPECT_NEAR(path.Length(0, 0.5), length / 2, 1e-9 * length);
      // Measured along the curve, not taken from the table the spline keeps.
      EXPECT_NEAR(PolylineLength(path, 0, 0.5), length / 2, 1e-4 * length);
      EXPECT_NEAR(PolylineLength(path, 0.2, 0.3), length / 10, 1e-4 * length);
      EXPECT_NEAR(path.Length(0.7, 0.2), path.Length(0.2, 0.7), 1e-9);
    }
  }
}

TEST_F(SplinePathTest, TravelMovesByTheDistanceAndComesBack) {
  for (const Variant& v : kVariants) {
    SCOPED_TRACE(v.what);
    SplinePath& path = Make(kWinding, v.type, v.uniform);
    for (double from : {0.0, 0.13, 0.5, 0.81}) {
      for (double distance : {0.5, 7.0, 33.3}) {
        const double to = path.Travel(from, distance);
        EXPECT_NEAR(path.Length(from, to), distance, 1e-6);
        EXPECT_NEAR(path.Travel(to, -distance), from, 1e-9);
      }
    }
    EXPECT_EQ(path.Travel(0.9, 1e6), 1);
    EXPECT_EQ(path.Travel(0.1, -1e6), 0);
    EXPECT_EQ(path.Travel(0.4, std::nan("")), 0.4);
  }
}

TEST_F(SplinePathTest, ProjectionInAHairpinPicksTheNearerBranch) {
  for (const Variant& v : kVariants) {
    SCOPED_TRACE(v.what);
    SplinePath& path = Make(kHairpin, v.type, v.uniform);
    for (float z : {2.0f, 20.0f, 40.0f}) {
      // Between the branches (12 apart), a little nearer to one of them.
      const Vec3 out = path.Evaluate(path.Project({5, 1, z}));
      EXPECT_LT(glm::length(out - Vec3(0, 0, z)), 1e-3) << "going out at " << z;
      const Vec3 back = path.Evaluate(path.Project({7, 1, z}));
      EXPECT_LT(glm::length(back - Vec3(12, 0, z)), 1e-3) << "coming back at " << z;
    }
    // Searched only on the way back, a point by the outgoing branch lands on the far one.
    const double back = path.Project({1, 0, 20}, 0.6, 1);
    EXPECT_GE(back, 0.6);
    EXPECT_LT(glm::length(path.Evaluate(back) - Vec3(12, 0, 20)), 1e-3);
  }
}

TEST_F(SplinePathTest, ProjectionIsTheClosestPointWithinTheRange) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> x(-40, 50), y(-10, 10), z(-20, 280);
  for (const Variant& v : kVariants) {
    SCOPED_TRACE(v.what);
    SplinePath& path = Make(kWinding, v.type, v.uniform);
    // Reference positions, densely by fraction.
    std::vector<Vec3> dense;
    for (int i = 0; i <= 40000; ++i) dense.push_back(path.Evaluate(i / 40000.0));
    for (int trial = 0; trial < 60; ++trial) {
      const Vec3 point(x(random), y(random), z(random));
      const double from = trial % 3 == 0 ? 0.3 : 0.0;
      const double to = trial % 3 == 1 ? 0.6 : 1.0;
      double closest = 1e30;
      for (int i = static_cast<int>(from * 40000); i <= static_cast<int>(to * 40000); ++i)
        closest = std::min(closest, static_cast<double>(glm::length(dense[i] - point)));
      const double f = path.Project(point, to, from);  // either order
      EXPECT_GE(f, from);
      EXPECT_LE(f, to);
      EXPECT_LE(glm::length(path.Evaluate(f) - point), closest + 1e-3) << "trial " << trial;
    }
  }
}

TEST_F(SplinePathTest, RepeatedPointsMakeNoLoops) {
  const std::vector<Vec3> repeats = {{0, 0, 0},         {0, 0, 0},   {0, 0, 50}, {0, 0, 50},
                                     {0, 0, 50.00001f}, {0, 0, 100}, {0, 0, 100}};
  SplinePath& path = Make(repeats);
  EXPECT_NEAR(path.Length(), 100, 1e-6);
  for (int i = 0; i <= 100; ++i) EXPECT_GT(path.Direction(i / 100.0).z, 0.999f);
}

TEST_F(SplinePathTest, DegeneratePathsAnswerWithoutFailing) {
  const Vec3 p(3, 4, 5);
  struct Case {
    const char* what;
    std::vector<Vec3> points;
    Vec3 position;
    int samples;
  };
  const Case cases[] = {
      {"no points", {}, Vec3(0), 0},
      {"one point", {p}, p, 1},
      {"one point repeated", {p, p, p}, p, 1},
      {"points closer than the same-point distance", {p, p + Vec3(0, 0, 1e-5f)}, p, 1},
  };
  for (const Case& c : cases) {
    for (const Variant& v : kVariants) {
      SCOPED_TRACE(std::string(c.what) + ", " + v.what);
      SplinePath& path = Make(c.points, v.type, v.uniform);
      EXPECT_EQ(path.Evaluate(0.5), c.position);
      EXPECT_EQ(path.Direction(0.5), kForward);
      EXPECT_EQ(path.Length(), 0);
      EXPECT_EQ(path.Length(0, 1), 0);
      EXPECT_EQ(path.Project({9, 9, 9}, 0.3, 0.6), 0.3);
      EXPECT_EQ(path.Travel(0.4, 10), 0.4);
      EXPECT_EQ(path.SampleCount(), c.samples);
      EXPECT_EQ(path.Sample(5).position, c.samples ? c.position : Vec3(0));
      EXPECT_EQ(path.PointFraction(2), 0);
    }
  }
  // Two distinct points make a straight line whatever the type.
  SplinePath& line = Make({{0, 0, 0}, {0, 0, 0}, {0, 0, 10}});
  EXPECT_NEAR(line.Evaluate(0.5).z, 5, 1e-5);
  EXPECT_NEAR(line.Length(), 10, 1e-9);
}

TEST_F(SplinePathTest, PointsThatAreNotPositionsAreReportedAndLeftOut) {
  LogCapture log;
  SplinePath& path = Make({{0, 0, 0}, {0, std::nanf(""), 5}, {0, 0, 10}});
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "control point 1 is not a finite position"));
  EXPECT_NEAR(path.Length(), 10, 1e-9);
  EXPECT_TRUE(std::isfinite(path.Project({std::nanf(""), 0, 0})));
}

TEST_F(SplinePathTest, ChangesRebuildLazilyAndAnnounceEachRebuild) {
  SplinePath& path = Make({{0, 0, 0}, {0, 0, 10}});
  int rebuilds = 0;
  path.rebuilt.Add([&] {
    ++rebuilds;
    // A handler that changes the path and reads it again must not recurse forever.
    if (rebuilds == 1) {
      path.SetPoints({{0, 0, 0}, {0, 0, 30}});
      EXPECT_NEAR(path.Length(), 30, 1e-9);
    }
  });
  const auto version = path.Version();
  path.SetPoints({{0, 0, 0}, {0, 0, 20}});
  EXPECT_EQ(rebuilds, 0);
  EXPECT_NEAR(path.Length(), 30, 1e-9);  // the lazy rebuild, then the handler's own change
  EXPECT_EQ(rebuilds, 1);
  EXPECT_EQ(path.Version(), version + 2);
  path.Rebuild();
  EXPECT_EQ(rebuilds, 2);
}

TEST_F(SplinePathTest, ACopyFollowsTheSameCurve) {
  SplinePath& original = Make(kWinding, SplineType::Linear, true);
  SceneObject& copy = world.Instantiate(original.Object());
  SplinePath* copied = copy.Get<SplinePath>();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->Type(), SplineType::Linear);
  EXPECT_TRUE(copied->UniformSampling());
  EXPECT_EQ(copied->Evaluate(0.37), original.Evaluate(0.37));
}

}  // namespace
}  // namespace ql
