// ParticleSystem: camera-facing sprites emitted from its object — a steady rate and timed
// bursts over `duration` seconds (looping or once), each particle with a random lifetime,
// speed, size, spin and start colour, pulled by gravity and slowed by drag, its size and
// colour following start-to-end curves over its life. Runs on scaled game time, so slow
// motion slows effects too. Presets give the game's looks (smoke, explosion, sparks,
// confetti, fire, frost, portal, hit flash).
//
// Guarantees: Play restarts the timeline; Stop ends emission and lets live particles fade
// (Stop(true) also clears them); IsPlaying is true from Play until the system has stopped
// (by Stop, or a one-shot run past its duration) and its last particle died. Then the finish
// action runs once: nothing, disable the object, or destroy it. A system's random sequence
// is its own, never the world's. Costs: simulation is a loop over live particles per frame
// (also headless, so timing and removal are the same there); drawing is 6 vertices each.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/fields.h"
#include "engine/render/draw_list.h"
#include "engine/render/renderer.h"

namespace ql {

enum class EmitterShape { Point, Sphere, Hemisphere, Cone, Ring };
enum class FinishAction { None, Disable, Destroy };
enum class ParticlePreset { None, Smoke, Explosion, Sparks, Confetti, Fire, Frost, Portal, HitFlash };

template <>
struct EnumNames<EmitterShape> {
  static constexpr std::pair<EmitterShape, const char*> kEntries[] = {{EmitterShape::Point, "Point"},
                                                                      {EmitterShape::Sphere, "Sphere"},
                                                                      {EmitterShape::Hemisphere, "Hemisphere"},
                                                                      {EmitterShape::Cone, "Cone"},
                                                                      {EmitterShape::Ring, "Ring"}};
};
template <>
struct EnumNames<FinishAction> {
  static constexpr std::pair<FinishAction, const char*> kEntries[] = {
      {FinishAction::None, "None"}, {FinishAction::Disable, "Disable"}, {FinishAction::Destroy, "Destroy"}};
};
template <>
struct EnumNames<ParticlePreset> {
  static constexpr std::pair<ParticlePreset, const char*> kEntries[] = {
      {ParticlePreset::None, "None"},         {ParticlePreset::Smoke, "Smoke"},   {ParticlePreset::Explosion, "Explosion"},
      {ParticlePreset::Sparks, "Sparks"},     {ParticlePreset::Confetti, "Confetti"}, {ParticlePreset::Fire, "Fire"},
      {ParticlePreset::Frost, "Frost"},       {ParticlePreset::Portal, "Portal"}, {ParticlePreset::HitFlash, "HitFlash"}};
};
template <>
struct EnumNames<SpriteBlend> {
  static constexpr std::pair<SpriteBlend, const char*> kEntries[] = {{SpriteBlend::Alpha, "Alpha"},
                                                                     {SpriteBlend::Additive, "Additive"}};
};
template <>
struct EnumNames<SpriteShape> {
  static constexpr std::pair<SpriteShape, const char*> kEntries[] = {{SpriteShape::Soft, "Soft"},
                                                                     {SpriteShape::Square, "Square"},
                                                                     {SpriteShape::Streak, "Streak"},
                                                                     {SpriteShape::Ring, "Ring"}};
};

struct ParticleBurst {
  float time = 0;  // seconds into the run
  int count = 10;
  static void DeclareFields(FieldList<ParticleBurst>& f) {
    f.Add("time", &ParticleBurst::time)
        .Range(0, 3600)
        .Add("count", &ParticleBurst::count)
        .Range(0, 10000);
  }
};

// Everything a system's look is made of; ranges are (min, max), picked uniformly.
struct ParticleSettings {
  float duration = 1;
  bool looping = false;
  bool playOnAwake = true;
  Vec2 lifetime{1, 1};
  Vec2 speed{5, 5};
  Vec2 size{1, 1};
  Vec2 spin{0, 0};  // degrees per second
  Color startColorA;
  Color startColorB;  // each particle starts at a random mix of A and B
  bool rainbow = false;        // start colours of random hue at A's saturation and brightness
  Color endColor{1, 1, 1, 0};  // multiplies the start colour at the end of life
  Vec2 sizeOverLife{1, 1};     // size factor at birth and death
  Vec3 gravity{0};             // world units per second squared
  float drag = 0;              // fraction of speed lost per second
  float rate = 0;              // particles per second while emitting
  std::vector<ParticleBurst> bursts;
  int maxParticles = 500;
  EmitterShape shape = EmitterShape::Point;
  float radius = 0;        // of the sphere, hemisphere, cone base or ring
  float coneAngle = 25;    // degrees from the object's up axis (cone)
  bool worldSpace = true;  // particles stay where they were born when the object moves
  SpriteBlend blend = SpriteBlend::Alpha;
  SpriteShape look = SpriteShape::Soft;
  FinishAction finishAction = FinishAction::None;

  static void DeclareFields(FieldList<ParticleSettings>& f);
};

class ParticleSystem : public Renderer {
 public:
  void Awake() override;
  void Update() override;

  void Play();
  void Stop(bool clear = false);
  bool IsPlaying() const { return playing_ || (stopped_ && !particles_.empty()); }
  bool IsEmitting() const { return playing_; }
  void Clear() { particles_.clear(); }
  // Emits now, whatever the state (bounded by maxParticles).
  void Emit(int count);
  int ParticleCount() const { return static_cast<int>(particles_.size()); }

  ParticleSettings& Settings() { return settings_; }
  const ParticleSettings& Settings() const { return settings_; }
  // Replaces the settings by a preset's (keeps nothing of the old ones).
  void ApplyPreset(ParticlePreset preset);
  ParticlePreset Preset() const { return preset_; }

  void CollectDraws(DrawCollector& out) const override;

  // A preset applied at Awake replaces "settings" (data name one or the other).
  static void DeclareFields(FieldList<ParticleSystem>& f) {
    f.Inherit<Renderer>().Add("preset", &ParticleSystem::preset_).Add("settings", &ParticleSystem::settings_);
  }

 private:
  struct Particle {
    Vec3 position;
    Vec3 velocity;
    Vec4 color;
    float size;
    float age;
    float lifetime;
    float angle;
    float spin;
  };
  float Random01();
  void EmitOne(const Mat4& frame);
  void Finish();

  ParticlePreset preset_ = ParticlePreset::None;
  ParticleSettings settings_;
  std::vector<Particle> particles_;
  float runTime_ = 0;
  float rateCarry_ = 0;
  std::size_t nextBurst_ = 0;
  bool playing_ = false;
  bool stopped_ = false;  // stopped and waiting for the last particle
  bool finished_ = false;
  std::uint64_t rng_ = 0;
};

// The settings of a preset (ParticlePreset::None gives the defaults).
ParticleSettings MakeParticlePreset(ParticlePreset preset);

}  // namespace ql
