/*
 * Turns sound recipes into shared clips and reads clip references from data. A clip's samples are
 * synthesised on first request and kept; a bank keeps one clip per name, so each field naming that
 * sound gets the same object. The clip field codec loads either a clip file or a bank and then
 * asks the bank for the name, while the recipe list codec reports entries a bank could not look up
 * reliably.
 */
#include "engine/audio/sound_clip.h"

#include <unordered_set>

#include "engine/core/log.h"

namespace ql {

const std::vector<float>& SoundClip::Samples() const {
  // A flag rather than an empty check: a silent clip has no samples, and without it each call
  // would synthesise and warn again.
  if (!made_) {
    if (layers.empty()) Log::Warning("The sound \"{}\" has no layers: it is silent", name);
    samples_ = Synthesize(*this);
    made_ = true;
  }
  return samples_;
}

double SoundClip::Duration() const {
  return static_cast<double>(Samples().size()) / kAudioSampleRate;
}

const SoundRecipe* SoundBank::Find(std::string_view name) const {
  for (const SoundRecipe& r : sounds) {
    if (r.name == name) return &r;
  }
  return nullptr;
}

std::shared_ptr<SoundClip> SoundBank::Clip(std::string_view name) const {
  const std::string key(name);
  if (auto it = clips_.find(key); it != clips_.end()) return it->second;
  const SoundRecipe* recipe = Find(name);
  if (!recipe) return nullptr;
  // The clip copies the recipe, so later changes to the bank's entry do not reach it. The cache
  // holds a reference too, keeping the clip alive at least as long as the bank.
  auto clip = std::make_shared<SoundClip>(*recipe);
  clips_.emplace(key, clip);
  return clip;
}

void FieldCodec<std::vector<SoundRecipe>>::Read(const Json& j, std::vector<SoundRecipe>& v,
                                                FieldReader& r) {
  static const std::vector<FieldInfo> fields = DeclaredFieldsOf<SoundRecipe>();
  if (!j.is_array()) return r.Error(std::string("expected an array, found ") + JsonTypeName(j));
  v.assign(j.size(), SoundRecipe{});
  std::unordered_set<std::string> names;
  for (std::size_t i = 0; i < j.size(); ++i) {
    r.PushField("[" + std::to_string(i) + "]");
    if (!j[i].is_object()) {
      r.Error(std::string("expected an object, found ") + JsonTypeName(j[i]));
    } else {
      ReadDeclaredFields(&v[i], fields, j[i], r);
      // Only a missing "layers" key is reported here; the layer list codec reports an empty array
      // itself.
      if (v[i].layers.empty() && !j[i].contains("layers"))
        r.Error("a sound needs at least one layer");
      r.PushField("name");
      if (v[i].name.empty()) {
        r.Error("every sound of a bank needs a name");
      } else if (!names.insert(v[i].name).second) {
        r.Error("the name \"" + v[i].name + "\" is used twice");
      }
      r.PopField();
    }
    r.PopField();
  }
}

Json FieldCodec<std::vector<SoundRecipe>>::Write(const std::vector<SoundRecipe>& v) {
  static const std::vector<FieldInfo> fields = DeclaredFieldsOf<SoundRecipe>();
  Json a = Json::array();
  for (const SoundRecipe& recipe : v) a.push_back(WriteDeclaredFields(&recipe, fields));
  return a;
}

void FieldCodec<std::shared_ptr<SoundClip>>::Read(const Json& j, std::shared_ptr<SoundClip>& v,
                                                  FieldReader& r) {
  // Cleared first, so that every early return below leaves the field null instead of holding its
  // former clip.
  v.reset();
  if (j.is_null()) return;
  if (!j.is_string())
    return r.Error(std::string("expected the path of a sound file, found ") + JsonTypeName(j));
  const std::string& text = j.get_ref<const std::string&>();
  // The first '#' splits the text, so a sound's name may contain another one but a path may not.
  const std::string::size_type hash = text.find('#');
  if (hash == std::string::npos) {
    const AssetType* type = FindAssetTypeFor(typeid(SoundClip));
    if (!type) return r.Error("no data asset type is registered for sound clips");
    v = std::static_pointer_cast<SoundClip>(r.LoadAsset(text, *type));
    return;
  }
  const std::string file = text.substr(0, hash), name = text.substr(hash + 1);
  const AssetType* type = FindAssetTypeFor(typeid(SoundBank));
  if (!type) return r.Error("no data asset type is registered for sound banks");
  const auto bank = std::static_pointer_cast<SoundBank>(r.LoadAsset(file, *type));
  if (!bank) return;  // the loader has reported why
  v = bank->Clip(name);
  if (!v) r.Error("the sound bank " + file + " has no sound named \"" + name + "\"");
}

// A clip does not know which path it was loaded from, so the output only tells a set field from a
// null one.
Json FieldCodec<std::shared_ptr<SoundClip>>::Write(const std::shared_ptr<SoundClip>& v) {
  return v ? Json("<asset>") : Json(nullptr);
}

}  // namespace ql
