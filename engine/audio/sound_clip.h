// Sound clips: the PCM of a sound recipe, synthesised once and then shared by every source
// that plays it. Data files hold either one clip ({"asset": "SoundClip", "name", "layers",
// ...}) or a bank of named recipes ({"asset": "SoundBank", "sounds": [...]}). A clip field
// names either file: "audio/twang.json", or one sound of a bank, "audio/sounds.json#Glass"
// (every field naming the same sound shares one clip, made once).
//
// Guarantees: a clip's samples never change once made (the mixer reads them on the audio
// thread without a copy); the recipe is read once, on first use, so edit a recipe before
// its clip is first played or prepared. Not thread safe to prepare: prepare on the main
// thread (AudioSource and AudioService do). Costs: one float per sample (about 176 KB per
// second of sound) for as long as any clip or voice holds it.
#pragma once

#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/audio/sound_recipe.h"

namespace ql {

class SoundClip : public SoundRecipe {
 public:
  SoundClip() = default;
  explicit SoundClip(SoundRecipe recipe) : SoundRecipe(std::move(recipe)) {}

  // Mono samples at kAudioSampleRate; synthesised on the first call.
  const std::vector<float>& Samples() const;
  // Seconds the clip lasts (its samples, which is the recipe's Length rounded to a sample).
  double Duration() const;

  static void DeclareFields(FieldList<SoundClip>& f) { f.Inherit<SoundRecipe>(); }

 private:
  mutable std::vector<float> samples_;
  mutable bool made_ = false;
};

class SoundBank {
 public:
  std::vector<SoundRecipe> sounds;

  // The clip of the named sound, made once and shared; null when the bank has no such sound.
  std::shared_ptr<SoundClip> Clip(std::string_view name) const;
  const SoundRecipe* Find(std::string_view name) const;

  static void DeclareFields(FieldList<SoundBank>& f) { f.Add("sounds", &SoundBank::sounds); }

 private:
  mutable std::unordered_map<std::string, std::shared_ptr<SoundClip>> clips_;
};

// Names in a bank must be unique and present; a list that breaks that is reported.
template <>
struct FieldCodec<std::vector<SoundRecipe>> {
  static void Read(const Json& j, std::vector<SoundRecipe>& v, FieldReader& r);
  static Json Write(const std::vector<SoundRecipe>& v);
};

// A clip field: the path of a clip file, or a bank's path, "#" and the name of one of its sounds.
template <>
struct FieldCodec<std::shared_ptr<SoundClip>> {
  static void Read(const Json& j, std::shared_ptr<SoundClip>& v, FieldReader& r);
  static Json Write(const std::shared_ptr<SoundClip>& v);
};

}  // namespace ql
