/*
 * Turns the built level into a picture in three stages: collect the solid colliders of the
 * sections as world-space footprints, fix the page size and scale from their bounds, then paint
 * from the sea upwards. Later strokes cover earlier ones, so the order of the blocks in
 * DrawLevelMap is the stacking order: shapes, path, joints, characters, faults, title and legend.
 * Drawing goes through Canvas, whose Blend clips at the edges, so callers may pass places off the
 * page. Thumbnail and ContactSheet work only on finished images and need no world.
 */
#include "app/level_map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/spline/spline_path.h"
#include "game/enemies/bot.h"
#include "game/enemies/hostage.h"
#include "game/flow/check_point.h"
#include "game/flow/game_controller.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_easy_font.h>
#pragma GCC diagnostic pop

namespace ql {
namespace {

// Carries no opacity; the drawing methods take that as a separate alpha from 0 to 1.
struct Rgb {
  std::uint8_t r, g, b;
};

// The map and its legend share these constants, so a colour changed here stays right in both.
constexpr Rgb kSea{38, 110, 160};
constexpr Rgb kDeck{201, 166, 107};
constexpr Rgb kWall{138, 143, 150};
constexpr Rgb kRope{216, 197, 154};
constexpr Rgb kCrate{168, 116, 58};
constexpr Rgb kGlass{190, 232, 255};
constexpr Rgb kBarrel{214, 54, 46};
constexpr Rgb kPath{255, 240, 120};
constexpr Rgb kJoint{240, 60, 220};
constexpr Rgb kFault{255, 30, 30};
constexpr Rgb kText{255, 255, 255};
constexpr Rgb kPanel{24, 30, 40};

struct BotLook {
  BotType type;
  const char* letter;
  Rgb colour;
};
// The first entry doubles as the look of a bot type missing from the table. The legend walks the
// same table, so a new entry shows up there too.
constexpr std::array<BotLook, 6> kBotLooks{{{BotType::Default, "D", {230, 70, 60}},
                                            {BotType::Giant, "G", {150, 80, 210}},
                                            {BotType::HulkWithGun, "H", {240, 140, 40}},
                                            {BotType::Ninja, "N", {20, 20, 24}},
                                            {BotType::HoldingHostage, "K", {130, 80, 45}},
                                            {BotType::BotInBike, "B", {240, 210, 30}}}};

// Pixel rows run downwards from the top, four bytes to a pixel. The shapes all end in Blend, the
// one place that writes colour after the constructor's fill.
class Canvas {
 public:
  Canvas(int width, int height, Rgb fill) : image_{width, height, {}} {
    // The cast comes first so that the whole product is worked out in size_t and not in int.
    image_.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < image_.rgba.size(); i += 4) {
      image_.rgba[i] = fill.r;
      image_.rgba[i + 1] = fill.g;
      image_.rgba[i + 2] = fill.b;
      image_.rgba[i + 3] = 255;
    }
  }
  // Moves the pixels out and leaves the canvas without any, so it has to be the last call on it.
  MapImage Take() { return std::move(image_); }
  int Width() const { return image_.width; }
  int Height() const { return image_.height; }

  // Moves each channel towards c by the share alpha: 100 towards 200 at 0.5 gives 150. The opacity
  // byte is left at 255, so the picture itself never becomes see-through.
  void Blend(int x, int y, Rgb c, float alpha = 1) {
    if (x < 0 || y < 0 || x >= image_.width || y >= image_.height) return;
    std::uint8_t* p = &image_.rgba[(static_cast<std::size_t>(y) * image_.width + x) * 4];
    p[0] = static_cast<std::uint8_t>(p[0] + (c.r - p[0]) * alpha);
    p[1] = static_cast<std::uint8_t>(p[1] + (c.g - p[1]) * alpha);
    p[2] = static_cast<std::uint8_t>(p[2] + (c.b - p[2]) * alpha);
  }
  // x1 and y1 are exclusive, so two rectangles that share an edge do not paint a pixel twice,
  // which would show at partial alpha.
  void Rect(int x0, int y0, int x1, int y1, Rgb c, float alpha = 1) {
    for (int y = std::max(0, y0); y < std::min(image_.height, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(image_.width, x1); ++x) Blend(x, y, c, alpha);
  }
  // Convex polygon, scanline filled.
  void Polygon(const std::vector<glm::vec2>& pts, Rgb c, float alpha = 1) {
    if (pts.size() < 3) return;
    float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
    for (const auto& p : pts) {
      lo = std::min(lo, p.y);
      hi = std::max(hi, p.y);
    }
    for (int y = std::max(0, static_cast<int>(std::floor(lo)));
         y <= std::min(image_.height - 1, static_cast<int>(std::ceil(hi))); ++y) {
      // Each row is tested at the middle of its pixels.
      const float sy = static_cast<float>(y) + 0.5f;
      float left = std::numeric_limits<float>::max(), right = std::numeric_limits<float>::lowest();
      for (std::size_t i = 0; i < pts.size(); ++i) {
        const glm::vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
        // One end counts and the other does not, so a corner shared by two edges is not counted
        // twice: an edge from y 2 to y 5 covers rows 2, 3 and 4. A level edge never passes, which
        // also keeps the division below from being by zero.
        if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy)) {
          const float x = a.x + (sy - a.y) / (b.y - a.y) * (b.x - a.x);
          // Keeping just the outermost crossings is enough for a convex shape; a notch in a
          // concave one would be filled in.
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
      // No edge crossed this row, so the two limits still hold their starting values.
      if (left > right) continue;
      // The right end is exclusive: crossings at 3.4 and 6.6 round to 3 and 7 and paint pixels 3
      // to 6.
      for (int x = std::max(0, static_cast<int>(std::lround(left)));
           x < std::min(image_.width, static_cast<int>(std::lround(right))); ++x)
        Blend(x, y, c, alpha);
    }
  }
  // Paints the pixels whose middle lies within the radius; comparing squares saves the root.
  void Disc(glm::vec2 centre, float radius, Rgb c, float alpha = 1) {
    for (int y = static_cast<int>(centre.y - radius); y <= static_cast<int>(centre.y + radius); ++y)
      for (int x = static_cast<int>(centre.x - radius); x <= static_cast<int>(centre.x + radius);
           ++x) {
        const float dx = x + 0.5f - centre.x, dy = y + 0.5f - centre.y;
        if (dx * dx + dy * dy <= radius * radius) Blend(x, y, c, alpha);
      }
  }
  // The band lies half inside and half outside the radius: radius 7 with width 2.5 paints
  // distances from 5.75 to 8.25.
  void Ring(glm::vec2 centre, float radius, float width, Rgb c) {
    for (int y = static_cast<int>(centre.y - radius - 1);
         y <= static_cast<int>(centre.y + radius + 1); ++y)
      for (int x = static_cast<int>(centre.x - radius - 1);
           x <= static_cast<int>(centre.x + radius + 1); ++x) {
        const float d = std::hypot(x + 0.5f - centre.x, y + 0.5f - centre.y);
        if (std::abs(d - radius) <= width / 2) Blend(x, y, c);
      }
  }
  // Stamps discs about half a pixel apart, so 10 pixels take 21 discs. At least one step keeps a
  // line of no length from dividing by zero and draws it as a dot. Overlapping stamps add up, so a
  // partial alpha comes out denser than its number.
  void Line(glm::vec2 a, glm::vec2 b, float width, Rgb c, float alpha = 1) {
    const float length = glm::distance(a, b);
    const int steps = std::max(1, static_cast<int>(length * 2));
    for (int i = 0; i <= steps; ++i)
      Disc(a + (b - a) * (static_cast<float>(i) / steps), width / 2, c, alpha);
  }
  // Text with the built-in bitmap font, `scale` pixels per font unit; returns the width.
  int Text(int x, int y, const std::string& text, Rgb c, int scale = 2) {
    // The font makes at most a few dozen quads of 64 bytes per character.
    std::vector<char> buffer(64 * 64 * (text.size() + 1));
    // The font functions take a pointer to writable characters, hence the copy.
    std::string copy = text;
    unsigned char colour[4] = {255, 255, 255, 255};
    // The quads are made at the origin in font units; placing and scaling happen below.
    const int quads = stb_easy_font_print(0, 0, copy.data(), colour, buffer.data(),
                                          static_cast<int>(buffer.size()));
    // Must match the font's own vertex of 16 bytes, four to a quad, or the cast below reads the
    // wrong numbers. The colour in it is ignored in favour of c.
    struct Vertex {
      float x, y, z;
      unsigned char c[4];
    };
    const auto* v = reinterpret_cast<const Vertex*>(buffer.data());
    for (int q = 0; q < quads; ++q) {
      // Corners 0 and 2 are opposite ends of the quad, which is all an upright rectangle needs.
      const Vertex* quad = v + q * 4;
      Rect(x + static_cast<int>(quad[0].x * scale), y + static_cast<int>(quad[0].y * scale),
           x + static_cast<int>(quad[2].x * scale), y + static_cast<int>(quad[2].y * scale), c);
    }
    return stb_easy_font_width(copy.data()) * scale;
  }
  // Text on a dark backing, so it reads over anything.
  void Label(int x, int y, const std::string& text, Rgb c, int scale = 2) {
    std::string copy = text;
    // The width is measured before anything is drawn, because the backing has to lie under the
    // letters.
    const int w = stb_easy_font_width(copy.data()) * scale;
    Rect(x - 2, y - 2, x + w + 2, y + 8 * scale, kPanel, 0.7f);
    Text(x, y, text, c, scale);
  }

 private:
  MapImage image_;
};

Rgb Shade(Rgb c, float factor) {
  auto f = [&](std::uint8_t v) {
    return static_cast<std::uint8_t>(std::clamp(v * factor, 0.0f, 255.0f));
  };
  return {f(c.r), f(c.g), f(c.b)};
}

// A round shape is drawn from centre and radii, any other from corners. Corners are filled in for
// both, because the page bounds are taken from them.
struct Footprint {
  std::vector<Vec3> corners;  // world space; the drawn shape is their hull from above
  // Highest world height of the shape; it decides both the drawing order and the shade.
  float top = 0;
  Rgb colour{};
  bool round = false;
  Vec3 centre{0};
  // Half the width along world x, then half the depth along world z, so y here is not a height.
  Vec2 radii{0};
};

// Goes by the exact tag; an object with any other tag gets the rope colour.
Rgb ColourOf(const SceneObject& o) {
  const std::string& tag = o.Tag();
  if (tag == "Surface") return kDeck;
  if (tag == "Wall") return kWall;
  if (tag == "Crate") return kCrate;
  if (tag == "Destructible") return kGlass;
  if (tag == "Explosive") return kBarrel;
  return kRope;
}

// Convex hull by sweeping the points in x order, once for the lower chain and once back for the
// upper. Takes its own copy because it sorts.
std::vector<glm::vec2> Hull(std::vector<glm::vec2> p) {
  std::sort(p.begin(), p.end(),
            [](auto a, auto b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  if (p.size() < 3) return p;
  // Room for both chains before the repeated first point is dropped.
  std::vector<glm::vec2> h(2 * p.size());
  auto cross = [](glm::vec2 o, glm::vec2 a, glm::vec2 b) {
    // Positive for a left turn from o through a to b, zero for points in line or equal. Popping on
    // zero as well removes duplicates, so the eight corners of an upright box seen from above
    // shrink to four.
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  };
  std::size_t k = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  // t marks the end of the lower chain, so the way back cannot pop points that belong to it.
  for (std::size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
    h[k++] = p[i - 1];
  }
  // The way back ends on the starting point, which would otherwise appear twice.
  h.resize(k - 1);
  return h;
}

}  // namespace

MapImage DrawLevelMap(World& world, const std::string& title,
                      const std::vector<LevelFault>& faults) {
  // Either may be null; the page, title and legend are still drawn, with zeros in the summary.
  GameController* controller = world.FindFirst<GameController>();
  SplinePath* spline = controller ? controller->PathSpline() : nullptr;

  // What to draw, in world space.
  std::vector<Footprint> shapes;
  // These bounds hold only when no shape is found; the first point given to grow replaces them, so
  // the origin is not forced into the picture.
  float minX = -50, maxX = 50, minZ = -50, maxZ = 50;
  // The lowest path point is the height that shading is measured from, or 0 when there is no path.
  float baseY = std::numeric_limits<float>::max();
  for (const Vec3& p : controller ? controller->splinePoints : std::vector<Vec3>{})
    baseY = std::min(baseY, p.y);
  if (baseY == std::numeric_limits<float>::max()) baseY = 0;
  bool first = true;
  auto grow = [&](const Vec3& p) {
    if (first) {
      minX = maxX = p.x;
      minZ = maxZ = p.z;
      first = false;
    }
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minZ = std::min(minZ, p.z);
    maxZ = std::max(maxZ, p.z);
  };
  if (controller) {
    for (const Ref<SceneObject>& ref : controller->sectionObjects) {
      const SceneObject* section = ref.Get();
      if (!section) continue;
      for (Collider* collider : section->GetAllInChildren<Collider>()) {
        // Triggers are not solid, so they are neither drawn nor counted in the bounds.
        if (collider->IsTrigger()) continue;
        const SceneObject& o = collider->Object();
        const Mat4& m = o.GetTransform().LocalToWorld();
        Footprint f;
        f.colour = ColourOf(o);
        if (const auto* box = dynamic_cast<const BoxCollider*>(collider)) {
          const Vec3 half = box->Size() * 0.5f;
          f.top = std::numeric_limits<float>::lowest();
          // The three bits of c pick the side on each axis: 5 is binary 101, so +x, -y and +z.
          for (int c = 0; c < 8; ++c) {
            const Vec3 local =
                box->Centre() + Vec3((c & 1) ? half.x : -half.x, (c & 2) ? half.y : -half.y,
                                     (c & 4) ? half.z : -half.z);
            const Vec3 w(m * Vec4(local, 1));
            f.corners.push_back(w);
            f.top = std::max(f.top, w.y);
          }
          // An upright cylinder (island, pillar) is drawn round, as the player sees it,
          // though it collides as a box.
          const MeshRenderer* look = o.Get<MeshRenderer>();
          // Compares the height part of the object's up axis with its full length, so scale does
          // not matter. Passing 0.99 means a tilt of at most about 8 degrees, either way up.
          if (look && look->Shape() == MeshShape::Cylinder &&
              std::abs(m[1][1]) > 0.99f * glm::length(Vec3(m[1]))) {
            Vec3 lo = f.corners[0], hi = f.corners[0];
            for (const Vec3& c : f.corners) {
              lo = glm::min(lo, c);
              hi = glm::max(hi, c);
            }
            f.round = true;
            f.centre = (lo + hi) * 0.5f;
            f.radii = Vec2((hi.x - lo.x) / 2, (hi.z - lo.z) / 2);
          }
        } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(collider)) {
          f.round = true;
          f.centre = Vec3(m * Vec4(sphere->Centre(), 1));
          for (int k = 0; k < 3; ++k) {
            // The length of row k of the matrix is how far the stretched sphere reaches along
            // world axis k, whatever its rotation. Unrotated, with radius 3 and scale (2, 1, 1),
            // that gives 6 across, 3 up and 3 along.
            const float r = sphere->Radius() * glm::length(Vec3(m[0][k], m[1][k], m[2][k]));
            if (k == 0) f.radii.x = r;
            if (k == 1) f.top = f.centre.y + r;
            if (k == 2) f.radii.y = r;
          }
          // Two opposite corners are enough for the bounds; the drawing of a round shape does not
          // read them.
          f.corners = {f.centre - Vec3(f.radii.x, 0, f.radii.y),
                       f.centre + Vec3(f.radii.x, 0, f.radii.y)};
        } else {
          continue;
        }
        for (const Vec3& c : f.corners) grow(c);
        shapes.push_back(std::move(f));
      }
    }
  }
  // Lowest first, so higher surfaces cover what lies under them as seen from above. Equal heights
  // keep the order they were found in.
  std::stable_sort(shapes.begin(), shapes.end(),
                   [](const auto& a, const auto& b) { return a.top < b.top; });

  // Page layout: the level fills the middle, names on the left, a legend on the right.
  const float spanZ = std::max(100.0f, maxZ - minZ + 40),
              spanX = std::max(100.0f, maxX - minX + 40);
  // Aims at a level 2200 pixels tall, within limits: a span of 1100 units gives 2 pixels per unit,
  // and a very long level stops shrinking at 0.35 and makes a taller picture.
  const float scale = std::clamp(2200.0f / spanZ, 0.35f, 2.0f);
  const int left = 300, right = 290, top = 70, bottom = 30;
  const int width = left + static_cast<int>(spanX * scale) + right;
  const int height = top + static_cast<int>(spanZ * scale) + bottom;
  // A short level still needs the height of the legend, which ends at 400.
  Canvas canvas(width, std::max(height, 420), kSea);
  // Half of the 40 units added to each span, so the border is even on both sides.
  const float x0 = minX - 20, z0 = minZ - 20;
  // World z runs up the picture, so it is subtracted from the bottom edge; height is dropped. It
  // uses the canvas height, which can exceed the computed one, to keep the start at the bottom.
  auto at = [&](const Vec3& p) {
    return glm::vec2(left + (p.x - x0) * scale, canvas.Height() - bottom - (p.z - z0) * scale);
  };

  for (const Footprint& f : shapes) {
    // Higher is lighter: a deck on a hill stands out from the one at the base height.
    const Rgb c = Shade(f.colour, std::clamp(0.85f + (f.top - baseY) * 0.015f, 0.6f, 1.3f));
    if (f.round) {
      const glm::vec2 centre = at(f.centre);
      const float rx = f.radii.x * scale, rz = f.radii.y * scale;
      for (int y = static_cast<int>(centre.y - rz); y <= static_cast<int>(centre.y + rz); ++y)
        for (int x = static_cast<int>(centre.x - rx); x <= static_cast<int>(centre.x + rx); ++x) {
          // Dividing by the radii turns the ellipse into a unit circle; the floor of 0.5 avoids a
          // zero radius.
          const float dx = (x + 0.5f - centre.x) / std::max(rx, 0.5f),
                      dy = (y + 0.5f - centre.y) / std::max(rz, 0.5f);
          if (dx * dx + dy * dy <= 1) canvas.Blend(x, y, c);
        }
    } else {
      std::vector<glm::vec2> pts;
      for (const Vec3& p : f.corners) pts.push_back(at(p));
      // The corners come in bit order and not around the outline, so the hull must order them
      // before the fill.
      canvas.Polygon(Hull(pts), c);
    }
  }

  // The path the hero runs.
  if (spline) {
    // One stretch for about every two units of path, and at least two for a very short one.
    const int n = std::max(2, static_cast<int>(spline->Length() / 2));
    glm::vec2 prev = at(spline->Evaluate(0));
    for (int i = 1; i <= n; ++i) {
      const glm::vec2 p = at(spline->Evaluate(static_cast<double>(i) / n));
      canvas.Line(prev, p, 2.5f, kPath);
      prev = p;
    }
    canvas.Disc(at(spline->Evaluate(0)), 6, {60, 220, 90});
  }

  // Sections and joints.
  if (controller) {
    const std::vector<Vec3> joints = SectionJoints(world);
    for (std::size_t j = 0; j < joints.size(); ++j) {
      const glm::vec2 p = at(joints[j]);
      canvas.Line({static_cast<float>(left - 10), p.y},
                  {static_cast<float>(width - right + 10), p.y}, 1, kJoint, 0.6f);
      canvas.Ring(p, 7, 2.5f, kJoint);
      canvas.Label(static_cast<int>(p.x) + 10, static_cast<int>(p.y) - 7,
                   "J" + std::to_string(j + 1), kJoint);
    }
    // Sections are stacked upwards from the bottom; each name goes halfway between the joint below
    // and the joint above, and the last one uses the top margin, as it has no joint after it.
    float previousEdge = static_cast<float>(canvas.Height() - bottom);
    for (std::size_t i = 0; i < controller->sectionObjects.size(); ++i) {
      const SceneObject* section = controller->sectionObjects[i].Get();
      if (!section) continue;
      const float edge = i < joints.size() ? at(joints[i]).y : static_cast<float>(top);
      const int y = static_cast<int>((previousEdge + edge) / 2) - 8;
      previousEdge = edge;
      std::string name = std::to_string(i + 1) + " " + section->Name();
      if (i < controller->builtSections.size()) {
        const Vec3 off =
            i < controller->levelInfo.Offset.size() ? controller->levelInfo.Offset[i] : Vec3(0);
        if (off.x != 0) {
          char shift[32];
          // The sign is always printed, so a sideways shift of 12 reads " >+12".
          std::snprintf(shift, sizeof shift, " >%+.0f", off.x);
          name += shift;
        }
      }
      canvas.Label(8, y, name, kText, 2);
    }
  }

  // Characters and targets.
  if (controller) {
    for (const Ref<SceneObject>& ref : controller->activeBots) {
      const SceneObject* o = ref.Get();
      const Bot* bot = o ? o->Get<Bot>() : nullptr;
      if (!bot) continue;
      const glm::vec2 p = at(o->GetTransform().Position());
      // Drawn before the discs, so the bot's marker covers the end of its own line.
      if (bot->hasMoveToPosition)
        canvas.Line(p, at(bot->moveToPosition), 1.5f, {255, 255, 255}, 0.7f);
      const BotLook* look = &kBotLooks[0];
      for (const BotLook& l : kBotLooks)
        if (l.type == bot->botType) look = &l;
      // The slightly larger white disc leaves a rim that sets dark bots off from dark ground.
      canvas.Disc(p, 8, {255, 255, 255});
      canvas.Disc(p, 6.5f, look->colour);
      canvas.Text(static_cast<int>(p.x) - 4, static_cast<int>(p.y) - 6, look->letter,
                  bot->botType == BotType::Ninja ? Rgb{255, 255, 255} : Rgb{0, 0, 0}, 2);
    }
  }
  // Hostages, checkpoints and finish lines are looked up in the world, so they appear even without
  // a controller.
  for (Hostage* h : world.FindAll<Hostage>()) {
    const glm::vec2 p = at(h->Object().GetTransform().Position());
    for (const Ref<Bot>& b : h->attackingBots)
      if (b) canvas.Line(p, at(b->Object().GetTransform().Position()), 1.5f, {120, 255, 255}, 0.8f);
    canvas.Disc(p, 7, {120, 255, 255});
    canvas.Ring(p, 7, 2, {0, 0, 0});
  }
  for (CheckPoint* c : world.FindAll<CheckPoint>()) {
    const glm::vec2 p = at(c->Object().GetTransform().Position());
    canvas.Rect(static_cast<int>(p.x) - 9, static_cast<int>(p.y) - 9, static_cast<int>(p.x) + 9,
                static_cast<int>(p.y) + 9, {63, 167, 214});
    canvas.Label(static_cast<int>(p.x) + 14, static_cast<int>(p.y) - 7, "CHECKPOINT",
                 {140, 220, 255});
  }
  for (FinishLine* f : world.FindAll<FinishLine>()) {
    const glm::vec2 p = at(f->Object().GetTransform().Position());
    // Eight tiles of 6 pixels, from 24 left of the centre to 24 right of it, in alternating
    // colours.
    for (int k = -4; k < 4; ++k)
      canvas.Rect(static_cast<int>(p.x) + k * 6, static_cast<int>(p.y) - 4,
                  static_cast<int>(p.x) + k * 6 + 6, static_cast<int>(p.y) + 4,
                  (k & 1) ? Rgb{0, 0, 0} : Rgb{255, 255, 255});
    canvas.Label(static_cast<int>(p.x) + 30, static_cast<int>(p.y) - 7, "FINISH", kText);
  }

  // Faults found by the checks.
  for (const LevelFault& fault : faults) canvas.Ring(at(fault.at), 11, 3, kFault);

  // Title and legend.
  canvas.Rect(0, 0, width, top - 10, kPanel, 0.85f);
  canvas.Text(10, 8, title, kText, 3);
  char summary[160];
  std::snprintf(summary, sizeof summary, "%zu sections, %zu bots, path %.0f units, %zu fault(s)",
                controller ? controller->sectionObjects.size() : 0,
                controller ? controller->activeBots.size() : 0, spline ? spline->Length() : 0.0,
                faults.size());
  canvas.Text(10, 38, summary, faults.empty() ? kText : kFault, 2);
  const int lx = width - right + 20;
  int ly = top + 10;
  // The 10 is the number of legend calls below; adding one means raising it, or the last row falls
  // off the panel.
  canvas.Rect(lx - 10, ly - 10, width - 5, ly + 20 * (static_cast<int>(kBotLooks.size()) + 10),
              kPanel, 0.8f);
  for (const BotLook& l : kBotLooks) {
    canvas.Disc({static_cast<float>(lx + 6), static_cast<float>(ly + 6)}, 6.5f, l.colour);
    canvas.Text(lx + 2, ly, l.letter, l.type == BotType::Ninja ? Rgb{255, 255, 255} : Rgb{0, 0, 0},
                2);
    canvas.Text(lx + 20, ly, EnumName(l.type), kText, 2);
    ly += 20;
  }
  auto legend = [&](Rgb c, const char* what) {
    canvas.Rect(lx, ly, lx + 13, ly + 13, c);
    canvas.Text(lx + 20, ly, what, kText, 2);
    ly += 20;
  };
  legend({120, 255, 255}, "hostage");
  legend({63, 167, 214}, "checkpoint");
  legend(kDeck, "deck (lighter: higher)");
  legend(kWall, "rock, pillar, wall");
  legend(kCrate, "crate");
  legend(kGlass, "glass");
  legend(kBarrel, "explosive");
  legend(kPath, "path");
  legend(kJoint, "joint");
  legend(kFault, "fault");
  ly += 10;
  // Only the first 12 are listed, while the summary at the top gives the full count.
  for (std::size_t i = 0; i < faults.size() && i < 12; ++i) {
    canvas.Text(lx - 5, ly, faults[i].check + ": " + faults[i].what, kFault, 1);
    ly += 12;
  }
  return canvas.Take();
}

MapImage Thumbnail(const MapImage& map, int height, const std::string& caption) {
  constexpr int kCaptionHeight = 24;
  const float s = static_cast<float>(height) / static_cast<float>(std::max(1, map.height));
  const int drawnWidth = static_cast<int>(static_cast<float>(map.width) * s);
  // At least 80 wide so that a narrow map still leaves room for a caption.
  Canvas canvas(std::max(80, drawnWidth), height + kCaptionHeight, kPanel);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < drawnWidth; ++x) {
      // Box filter over the source pixels this one covers.
      const int sx0 = static_cast<int>(static_cast<float>(x) / s);
      // Takes at least one source pixel, also when the map is being enlarged. Halving a map,
      // column 3 averages source columns 6 and 7.
      const int sx1 = std::max(sx0 + 1, static_cast<int>(static_cast<float>(x + 1) / s));
      const int sy0 = static_cast<int>(static_cast<float>(y) / s);
      const int sy1 = std::max(sy0 + 1, static_cast<int>(static_cast<float>(y + 1) / s));
      unsigned sum[3] = {0, 0, 0}, count = 0;
      for (int yy = sy0; yy < std::min(sy1, map.height); ++yy)
        for (int xx = sx0; xx < std::min(sx1, map.width); ++xx) {
          const std::uint8_t* p = &map.rgba[(static_cast<std::size_t>(yy) * map.width + xx) * 4];
          for (int k = 0; k < 3; ++k) sum[k] += p[k];
          ++count;
        }
      // Nothing was covered at the far edge, so the panel colour stays and no division by zero
      // happens.
      if (count)
        canvas.Blend(
            x, y,
            {static_cast<std::uint8_t>(sum[0] / count), static_cast<std::uint8_t>(sum[1] / count),
             static_cast<std::uint8_t>(sum[2] / count)});
    }
  canvas.Text(4, height + 5, caption, kText, 2);
  return canvas.Take();
}

MapImage ContactSheet(const std::vector<MapImage>& thumbnails, int columns) {
  // Gives an image of size zero, which also keeps cols below from being zero.
  if (thumbnails.empty() || columns < 1) return {};
  int cellW = 0, cellH = 0;
  for (const MapImage& t : thumbnails) {
    cellW = std::max(cellW, t.width);
    cellH = std::max(cellH, t.height);
  }
  const int gap = 6;
  // Fewer pictures than columns make a narrower sheet instead of empty cells.
  const int cols = std::min<int>(columns, static_cast<int>(thumbnails.size()));
  // Rounds up: 23 pictures in 10 columns need 3 rows.
  const int rows = (static_cast<int>(thumbnails.size()) + cols - 1) / cols;
  Canvas canvas(cols * (cellW + gap) + gap, rows * (cellH + gap) + gap, {12, 14, 18});
  // The pixels are taken out at once because whole rows are copied in below, past the canvas and
  // its clipping. The cells are as large as the largest thumbnail, so each copy fits; smaller ones
  // sit at the top left.
  MapImage sheet = canvas.Take();
  for (std::size_t i = 0; i < thumbnails.size(); ++i) {
    const MapImage& t = thumbnails[i];
    const int ox = gap + static_cast<int>(i % cols) * (cellW + gap);
    const int oy = gap + static_cast<int>(i / cols) * (cellH + gap);
    for (int y = 0; y < t.height; ++y)
      std::copy_n(&t.rgba[static_cast<std::size_t>(y) * t.width * 4], t.width * 4,
                  &sheet.rgba[(static_cast<std::size_t>(oy + y) * sheet.width + ox) * 4]);
  }
  return sheet;
}

}  // namespace ql
