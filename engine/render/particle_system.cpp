/*
 * Simulates and draws one object's sprite particles. Awake seeds the random state, loads a preset
 * if one is named and may start the run; Update then ages and moves the live particles, emits new
 * ones through EmitOne, and calls Finish once emission has ended and the list is empty. Start
 * values are fixed at birth, while gravity, drag and end curves are read from the settings each
 * frame, so changing these affects particles already alive. CollectDraws turns the list into
 * camera-facing quads without changing it.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace ql {
namespace {

// Awake steps this by its own odd start value, so seeds don't repeat until the 64-bit counter has
// run through its whole range; being atomic, two systems can't take the same one.
std::atomic<std::uint64_t> nextSeed{0x9E3779B97F4A7C15ull};
constexpr float kPi = 3.14159265358979f;

Vec4 ToVec4(const Color& c) { return {c.r, c.g, c.b, c.a}; }

// Hue runs 0 to 1 around the colour wheel. With h = 0, s = 1, v = 1 the clamped ramps give k = (1,
// 0, 0), red; s = 0 gives a grey of brightness v.
Vec3 HueToRgb(float h, float s, float v) {
  const Vec3 k = glm::clamp(glm::abs(glm::fract(Vec3(h) + Vec3(1.0f, 2.0f / 3.0f, 1.0f / 3.0f)) * 6.0f - 3.0f) - 1.0f, 0.0f, 1.0f);
  return v * glm::mix(Vec3(1), k, s);
}

}  // namespace

void ParticleSettings::DeclareFields(FieldList<ParticleSettings>& f) {
  using S = ParticleSettings;
  // Each Range belongs to the field added just before it. Code can also write through Settings(),
  // so the simulation applies its own floors to duration, lifetime and maxParticles.
  f.Add("duration", &S::duration)
      .Range(0, 3600)
      .Add("looping", &S::looping)
      .Add("playOnAwake", &S::playOnAwake)
      .Add("lifetime", &S::lifetime)
      .Range(0, 60)
      .Add("speed", &S::speed)
      .Range(-10000, 10000)
      .Add("size", &S::size)
      .Range(0, 10000)
      .Add("spin", &S::spin)
      .Range(-100000, 100000)
      .Add("startColorA", &S::startColorA)
      .Add("startColorB", &S::startColorB)
      .Add("rainbow", &S::rainbow)
      .Add("endColor", &S::endColor)
      .Add("sizeOverLife", &S::sizeOverLife)
      .Range(0, 100)
      .Add("gravity", &S::gravity)
      .Range(-10000, 10000)
      .Add("drag", &S::drag)
      .Range(0, 100)
      .Add("rate", &S::rate)
      .Range(0, 10000)
      .Add("bursts", &S::bursts)
      .Add("maxParticles", &S::maxParticles)
      .Range(0, 10000)
      .Add("shape", &S::shape)
      .Add("radius", &S::radius)
      .Range(0, 10000)
      .Add("coneAngle", &S::coneAngle)
      .Range(0, 180)
      .Add("worldSpace", &S::worldSpace)
      .Add("blend", &S::blend)
      .Add("look", &S::look)
      .Add("finishAction", &S::finishAction);
}

void ParticleSystem::Awake() {
  // splitmix-style seed per system: effects never draw from the game's random sequence.
  rng_ = nextSeed.fetch_add(0x9E3779B97F4A7C15ull);
  // Must come before the playOnAwake test, which has to see the preset's value.
  if (preset_ != ParticlePreset::None) settings_ = MakeParticlePreset(preset_);
  if (settings_.playOnAwake) Play();
}

// Live particles and the timeline are kept: a running system carries on from its current runTime_
// and nextBurst_ under the new settings.
void ParticleSystem::ApplyPreset(ParticlePreset preset) {
  preset_ = preset;
  settings_ = MakeParticlePreset(preset);
}

// The state must not be zero, because the shifts would keep it zero and each draw would return 0;
// Awake supplies the seed.
float ParticleSystem::Random01() {
  // xorshift64*
  rng_ ^= rng_ >> 12;
  rng_ ^= rng_ << 25;
  rng_ ^= rng_ >> 27;
  const std::uint64_t x = rng_ * 0x2545F4914F6CDD1Dull;
  // The top 24 bits fit a float exactly, so the result lies in [0, 1) and never rounds up to 1.
  return static_cast<float>(x >> 40) / static_cast<float>(1ull << 24);
}

// Live particles stay. Clearing finished_ lets the finish action run again after this run.
void ParticleSystem::Play() {
  playing_ = true;
  stopped_ = false;
  finished_ = false;
  runTime_ = 0;
  rateCarry_ = 0;
  nextBurst_ = 0;
}

void ParticleSystem::Stop(bool clear) {
  if (clear) particles_.clear();
  // A system that is neither emitting nor fading has nothing to end, so its finish action doesn't
  // run. A fading one passes, so Stop(true) can finish it at once.
  if (!playing_ && !stopped_) return;
  playing_ = false;
  stopped_ = true;
  if (particles_.empty()) Finish();
}

// Leaves the play state alone, so particles emitted while idle simply die out without a finish
// action.
void ParticleSystem::Emit(int count) {
  const Mat4 frame = GetTransform().LocalToWorld();
  for (int i = 0; i < count; ++i) EmitOne(frame);
}

void ParticleSystem::EmitOne(const Mat4& frame) {
  // At the limit new particles are dropped, not queued; a negative limit counts as 0.
  if (static_cast<int>(particles_.size()) >= std::max(settings_.maxParticles, 0)) return;
  const ParticleSettings& s = settings_;
  auto range = [this](const Vec2& r) { return r.x + (r.y - r.x) * Random01(); };
  Vec3 localPos(0), dir(0, 1, 0);
  const float a = 2 * kPi * Random01();
  switch (s.shape) {
    case EmitterShape::Point:
    case EmitterShape::Sphere:
    case EmitterShape::Hemisphere: {
      // A uniform height and a uniform angle spread directions evenly over the sphere. For z = 0.6
      // the circle radius r is 0.8; max() keeps rounding from giving sqrt a negative value.
      const float z = 2 * Random01() - 1;
      const float r = std::sqrt(std::max(0.0f, 1 - z * z));
      dir = Vec3(r * std::cos(a), z, r * std::sin(a));
      if (s.shape == EmitterShape::Hemisphere) dir.y = std::abs(dir.y);
      // The cube root fills the volume evenly: a draw of 0.125 lands at half the radius, which
      // encloses an eighth of the volume.
      if (s.shape != EmitterShape::Point) localPos = dir * (s.radius * std::cbrt(Random01()));
      break;
    }
    case EmitterShape::Cone: {
      // The square root keeps particles from crowding the axis: with coneAngle 32, a draw of 0.25
      // gives 16 degrees.
      const float spread = glm::radians(std::clamp(s.coneAngle, 0.0f, 180.0f)) * std::sqrt(Random01());
      dir = Vec3(std::sin(spread) * std::cos(a), std::cos(spread), std::sin(spread) * std::sin(a));
      // Even over the base disc. Sharing the angle a with dir makes each particle lean away from
      // the axis on its own side.
      const float r = s.radius * std::sqrt(Random01());
      localPos = Vec3(r * std::cos(a), 0, r * std::sin(a));
      break;
    }
    case EmitterShape::Ring: {
      // A ring across the object's forward axis (facing a camera behind it).
      dir = Vec3(std::cos(a), std::sin(a), 0);
      // dir points outwards, so a negative speed pulls particles towards the centre.
      localPos = dir * s.radius;
      break;
    }
  }
  Particle p;
  if (s.worldSpace) {
    // w = 1 applies the object's translation, w = 0 leaves it out of the direction. Normalizing
    // keeps the object's scale from changing the speed; a zero-length result falls back to the
    // local direction.
    p.position = Vec3(frame * Vec4(localPos, 1));
    const Vec3 d = Vec3(frame * Vec4(dir, 0));
    const float len = glm::length(d);
    p.velocity = (len > 0 ? d / len : dir) * range(s.speed);
  } else {
    p.position = localPos;
    p.velocity = dir * range(s.speed);
  }
  const float mixT = Random01();
  if (s.rainbow) {
    // Only A counts here: (1, 0.25, 0.3) gives brightness 1 and saturation 0.75. Black would
    // divide by zero, hence the test.
    const float maxC = std::max({s.startColorA.r, s.startColorA.g, s.startColorA.b});
    const float minC = std::min({s.startColorA.r, s.startColorA.g, s.startColorA.b});
    const float sat = maxC > 0 ? (maxC - minC) / maxC : 0;
    p.color = Vec4(HueToRgb(Random01(), sat, maxC), s.startColorA.a);
  } else {
    p.color = glm::mix(ToVec4(s.startColorA), ToVec4(s.startColorB), mixT);
  }
  p.size = range(s.size);
  p.age = 0;
  // CollectDraws divides by the lifetime, so it must stay above zero.
  p.lifetime = std::max(range(s.lifetime), 1e-3f);
  p.angle = 360 * Random01();
  p.spin = range(s.spin);
  particles_.push_back(p);
}

void ParticleSystem::Update() {
  const float dt = GetWorld().Time().DeltaTime();
  // Age and move what lives.
  for (std::size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The last particle fills the gap, so i must not advance or that one would miss its update.
      // List order is not kept.
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    p.velocity += settings_.gravity * dt;
    // The floor stops a long frame from reversing the motion: drag 100 over 0.05 s would otherwise
    // give a factor of -4.
    p.velocity *= std::max(0.0f, 1 - settings_.drag * dt);
    p.position += p.velocity * dt;
    p.angle += p.spin * dt;
    ++i;
  }
  if (playing_) {
    const Mat4 frame = GetTransform().LocalToWorld();
    // A zero duration would keep the looping case below from ever using up runTime_.
    const float duration = std::max(settings_.duration, 1e-3f);
    float previous = runTime_;
    runTime_ += dt;
    // Emission over [previous, runTime_), wrapping for loops.
    while (true) {
      // Example: duration 1, previous 0.9, dt 0.3. The first pass covers 0.9 to 1, the second 0 to
      // 0.2 of the next loop.
      const float end = std::min(runTime_, duration);
      if (settings_.rate > 0) {
        // The fraction carries over between frames: rate 45 over 0.02 s adds 0.9, so the first
        // frame emits none and the second, at 1.8, emits one and keeps 0.8.
        rateCarry_ += settings_.rate * std::max(0.0f, end - previous);
        const int n = static_cast<int>(rateCarry_);
        rateCarry_ -= static_cast<float>(n);
        for (int i = 0; i < n; ++i) EmitOne(frame);
      }
      // The index only moves forward, so bursts must be sorted by time. One set later than the
      // duration is not reached.
      while (nextBurst_ < settings_.bursts.size() && settings_.bursts[nextBurst_].time <= end) {
        for (int i = 0; i < settings_.bursts[nextBurst_].count; ++i) EmitOne(frame);
        ++nextBurst_;
      }
      if (runTime_ < duration) break;
      if (!settings_.looping) {
        playing_ = false;
        stopped_ = true;
        break;
      }
      runTime_ -= duration;
      previous = 0;
      nextBurst_ = 0;
      // With practically nothing left over, the new loop's bursts at time 0 wait for the next
      // update.
      if (runTime_ < 1e-6f) break;
    }
  }
  // Outside the playing_ block, so that it also catches systems ended by Stop whose last particle
  // died above.
  if (stopped_ && particles_.empty()) Finish();
}

// Both flags are settled before the action runs; finished_ blocks a second action until Play
// clears it.
void ParticleSystem::Finish() {
  stopped_ = false;
  if (finished_) return;
  finished_ = true;
  switch (settings_.finishAction) {
    case FinishAction::None: break;
    case FinishAction::Disable: Object().SetActive(false); break;
    case FinishAction::Destroy: GetWorld().Destroy(Object()); break;
  }
}

void ParticleSystem::CollectDraws(DrawCollector& out) const {
  if (particles_.empty()) return;
  const Material* material = SharedMaterial();
  Vec4 tint(1);
  if (material) {
    // The renderer's own override wins over the material's colour; without a material the tint
    // stays white.
    if (const Color* c = Overrides().FindColor("_Color")) {
      tint = ToVec4(*c);
    } else if (const Color* m = material->FindColor("_Color")) {
      tint = ToVec4(*m);
    }
  }
  // World-space particles already hold world positions; local ones follow the object through its
  // current matrix.
  const Mat4 frame = settings_.worldSpace ? Mat4(1) : GetTransform().LocalToWorld();
  const Vec3 right = out.CameraRight(), up = out.CameraUp(), forward = out.CameraForward();
  out.BeginSprites(settings_.blend, settings_.look);
  std::vector<SpriteVertex>& v = out.SpriteVertices();
  v.reserve(v.size() + particles_.size() * 6);
  for (const Particle& p : particles_) {
    const float t = p.age / p.lifetime;
    const Vec4 color = p.color * glm::mix(Vec4(1), ToVec4(settings_.endColor), t) * tint;
    // Halved because the corners lie one axis either side of the centre.
    const float size = p.size * glm::mix(settings_.sizeOverLife.x, settings_.sizeOverLife.y, t) * 0.5f;
    const Vec3 centre = Vec3(frame * Vec4(p.position, 1));
    Vec3 ax, ay;
    if (settings_.look == SpriteShape::Streak) {
      Vec3 vel = Vec3(frame * Vec4(p.velocity, 0));
      // Dropping the part along the view direction leaves the motion seen on screen. A particle
      // flying straight at the camera has none, so up stands in.
      vel -= forward * glm::dot(vel, forward);
      const float speed = glm::length(vel);
      const Vec3 along = speed > 1e-4f ? vel / speed : up;
      const Vec3 across = glm::normalize(glm::cross(forward, along));
      ax = across * (size * 0.3f);
      // Length grows with speed: at 50 the factor is 3, ten times the 0.3 of the width.
      ay = along * (size * (1.0f + speed * 0.04f));
    } else {
      const float rad = glm::radians(p.angle);
      const float c = std::cos(rad), s = std::sin(rad);
      ax = (right * c + up * s) * size;
      ay = (up * c - right * s) * size;
    }
    const SpriteVertex a{centre - ax - ay, color, {-1, -1}}, b{centre + ax - ay, color, {1, -1}};
    const SpriteVertex c{centre + ax + ay, color, {1, 1}}, d{centre - ax + ay, color, {-1, 1}};
    v.insert(v.end(), {a, b, c, a, c, d});
  }
  out.EndSprites(GetTransform().Position());
}

// ---- presets ----

ParticleSettings MakeParticlePreset(ParticlePreset preset) {
  ParticleSettings s;
  // Suits the one-shot presets; the looping Fire and Portal set None again, and the None preset
  // returns plain defaults.
  s.finishAction = FinishAction::Destroy;
  switch (preset) {
    case ParticlePreset::None: return ParticleSettings{};
    case ParticlePreset::Smoke:
      // Longer than the longest lifetime, so the duration decides when the object is destroyed.
      s.duration = 1.8f;
      s.bursts = {{0, 22}};
      s.lifetime = {0.9f, 1.7f};
      s.speed = {5, 14};
      s.size = {6, 11};
      s.sizeOverLife = {0.6f, 1.7f};
      s.shape = EmitterShape::Sphere;
      s.radius = 3;
      s.drag = 1.6f;
      s.gravity = {0, 5, 0};
      s.spin = {-40, 40};
      s.startColorA = {0.93f, 0.93f, 0.92f, 0.85f};
      s.startColorB = {0.78f, 0.76f, 0.74f, 0.8f};
      s.endColor = {1, 1, 1, 0};
      break;
    case ParticlePreset::Explosion:
      s.duration = 1.0f;
      s.bursts = {{0, 46}};
      s.lifetime = {0.45f, 0.95f};
      s.speed = {18, 60};
      s.size = {8, 16};
      s.sizeOverLife = {0.5f, 1.9f};
      s.shape = EmitterShape::Sphere;
      s.radius = 2;
      s.drag = 3.2f;
      s.gravity = {0, 8, 0};
      s.startColorA = {1, 0.9f, 0.45f, 1};
      s.startColorB = {1, 0.45f, 0.12f, 1};
      s.endColor = {0.45f, 0.18f, 0.1f, 0};
      s.blend = SpriteBlend::Additive;
      break;
    case ParticlePreset::Sparks:
      s.duration = 0.7f;
      s.bursts = {{0, 28}};
      s.lifetime = {0.3f, 0.65f};
      s.speed = {30, 75};
      s.size = {1.2f, 2.0f};
      s.sizeOverLife = {1, 0.3f};
      // The radius stays 0, so all sparks leave from one point.
      s.shape = EmitterShape::Sphere;
      s.gravity = {0, -70, 0};
      s.drag = 1.0f;
      s.startColorA = {1, 0.97f, 0.75f, 1};
      s.startColorB = {1, 0.75f, 0.3f, 1};
      s.endColor = {1, 0.5f, 0.15f, 0};
      s.blend = SpriteBlend::Additive;
      s.look = SpriteShape::Streak;
      break;
    case ParticlePreset::Confetti:
      s.duration = 3.5f;
      s.bursts = {{0, 110}, {0.25f, 50}};
      s.lifetime = {2.2f, 3.4f};
      s.speed = {40, 85};
      s.size = {1.4f, 2.2f};
      s.spin = {-400, 400};
      s.shape = EmitterShape::Cone;
      s.coneAngle = 32;
      s.radius = 2;
      s.gravity = {0, -38, 0};
      s.drag = 1.4f;
      // startColorB is ignored in this mode.
      s.rainbow = true;
      s.startColorA = {1, 0.25f, 0.3f, 1};
      s.endColor = {1, 1, 1, 0.6f};
      s.look = SpriteShape::Square;
      s.maxParticles = 400;
      break;
    case ParticlePreset::Fire:
      s.duration = 1;
      s.looping = true;
      // With a mean lifetime of 0.65 s about 29 particles live at once, far below the default
      // limit.
      s.rate = 45;
      s.lifetime = {0.45f, 0.85f};
      s.speed = {6, 12};
      s.size = {4.5f, 7.5f};
      s.sizeOverLife = {1, 0.25f};
      s.shape = EmitterShape::Cone;
      s.coneAngle = 12;
      s.radius = 2;
      s.gravity = {0, 12, 0};
      s.spin = {-90, 90};
      s.startColorA = {1, 0.85f, 0.35f, 0.9f};
      s.startColorB = {1, 0.5f, 0.12f, 0.9f};
      s.endColor = {0.9f, 0.2f, 0.05f, 0};
      s.blend = SpriteBlend::Additive;
      s.finishAction = FinishAction::None;
      break;
    case ParticlePreset::Frost:
      s.duration = 1.2f;
      s.bursts = {{0, 38}};
      s.lifetime = {0.5f, 1.2f};
      s.speed = {10, 32};
      s.size = {2, 5};
      s.sizeOverLife = {1, 0.2f};
      s.spin = {-180, 180};
      s.shape = EmitterShape::Sphere;
      s.radius = 2;
      s.drag = 2.4f;
      s.gravity = {0, -6, 0};
      s.startColorA = {0.85f, 0.96f, 1, 1};
      s.startColorB = {0.45f, 0.78f, 1, 0.9f};
      s.endColor = {0.7f, 0.9f, 1, 0};
      s.look = SpriteShape::Square;
      break;
    case ParticlePreset::Portal:
      s.duration = 1;
      s.looping = true;
      s.rate = 70;
      s.lifetime = {0.8f, 1.4f};
      s.speed = {-4, -1};  // drift inwards
      s.size = {2, 3.5f};
      s.sizeOverLife = {1, 0};
      s.shape = EmitterShape::Ring;
      s.radius = 10;
      s.gravity = {0, 3, 0};
      s.startColorA = {0.35f, 0.75f, 1, 1};
      s.startColorB = {0.7f, 0.4f, 1, 1};
      s.endColor = {1, 1, 1, 0};
      s.blend = SpriteBlend::Additive;
      s.finishAction = FinishAction::None;
      break;
    case ParticlePreset::HitFlash:
      s.duration = 0.3f;
      // Both bursts fire in the first update, eight sprites in all, from the default Point shape.
      s.bursts = {{0, 1}, {0, 7}};
      s.lifetime = {0.1f, 0.22f};
      s.speed = {0, 14};
      s.size = {4, 10};
      s.sizeOverLife = {0.6f, 1.5f};
      s.startColorA = {1, 1, 0.9f, 1};
      s.startColorB = {1, 0.85f, 0.5f, 1};
      s.endColor = {1, 0.8f, 0.4f, 0};
      s.blend = SpriteBlend::Additive;
      break;
  }
  return s;
}

}  // namespace ql
