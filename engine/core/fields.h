// Authored fields: a component, a data asset or a plain record declares its fields once,
//
//   static void DeclareFields(FieldList<Hero>& f) {
//     f.Add("m_RunSpeed", &Hero::m_RunSpeed).Add("target", &Hero::target);
//   }
//
// and the same declaration serves the data loader (reading JSON), instantiation (copying
// field values, remapping references inside the copied tree) and dumps (writing JSON).
// A declaration also carries what the game needs of the value, so that the loader (which
// the validator runs too) refuses it with the file and field instead of the game meeting it
// mid-level:
//
//     f.Add("radius", &SphereCollider::radius_).Range(0.001, 10000)   // every number in it
//      .Add("levels", &LevelList::levels).Required().NotEmpty();
// Supported field types: bool, integers, float, double, std::string, enums with EnumNames,
// Vec2/3/4, Quat (Euler degrees), Color, Ref<T> (an object or component of the same file,
// or a template file), std::shared_ptr<T> of a data asset, std::vector of any of these, and
// records that declare their own fields.
#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace ql {

using Json = nlohmann::json;
class SceneObject;
class Component;
struct AssetType;

// Names of an enum's values for data files: specialise with
//   template <> struct EnumNames<E> { static constexpr std::pair<E, const char*> kEntries[] =
//   {...}; };
template <class E>
struct EnumNames;

template <class E>
const char* EnumName(E value) {
  for (const auto& [v, name] : EnumNames<E>::kEntries) {
    if (v == value) return name;
  }
  return "?";
}

// What the loader offers while reading fields: reference resolution and error reporting.
class FieldReader {
 public:
  virtual ~FieldReader() = default;
  // "#id": an object or component of the file being read. Returns null after reporting.
  virtual Referenceable* ResolveLocal(std::string_view id) = 0;
  // A template file's root object (loaded once, shared).
  virtual SceneObject* LoadTemplate(std::string_view path) = 0;
  // A data asset file, checked against the expected type.
  virtual std::shared_ptr<void> LoadAsset(std::string_view path, const AssetType& type) = 0;
  // Reports a problem at the current field path.
  virtual void Error(std::string message) = 0;
  // How many scenes the scene list names, when the reader knows it (for build indices).
  virtual std::optional<std::size_t> SceneCount() const { return std::nullopt; }
  // Why the data path does not name a picture the game can draw (outside the data folder,
  // missing, not a PNG, damaged), or empty when it does or when the reader cannot tell.
  virtual std::string CheckPicture(std::string_view) { return {}; }

  void PushField(std::string name) { path_.push_back(std::move(name)); }
  void PopField() { path_.pop_back(); }
  std::string FieldPath() const;
  // For readers that read a field later than they met it.
  const std::vector<std::string>& SavedPath() const { return path_; }
  void RestorePath(std::vector<std::string> path) { path_ = std::move(path); }

 private:
  std::vector<std::string> path_;
};

using RefRemap = std::unordered_map<const Referenceable*, Referenceable*>;

struct FieldInfo {
  std::string name;
  std::function<void(void* dst, const void* src)> copy;
  std::function<void(void* owner, const Json& value, FieldReader& reader)> read;
  std::function<Json(const void* owner)> write;
  // Only for fields that hold references.
  std::function<void(void* owner, const RefRemap& remap)> remap;
  // The data must give it (and not as null): what the game cannot do without.
  bool required = false;
  // Every number in the value (each axis of a vector, each item of a list) lies in
  // min..max, both included. Checked on the JSON before it is read, so a refused value
  // leaves the field's default and makes one problem.
  struct NumberRange {
    double min = 0, max = 0;
  };
  std::optional<NumberRange> range;
  // A list (or text) that must hold at least one item (character).
  bool notEmpty = false;
  // A scene's build index: one the scene list names (checked where the reader knows it).
  bool buildIndex = false;
  // The data path of a PNG picture, checked where the reader knows the data folder.
  bool picture = false;
};

const char* JsonTypeName(const Json& value);

template <class T, class = void>
struct FieldCodec;

template <class T, class = void>
struct HasDeclaredFields : std::false_type {};

// Field types whose value is made of numbers: a number, a vector of numbers, or lists of
// them. Only these take a range.
template <class T>
inline constexpr bool kNumbersOnly = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;
template <int N>
inline constexpr bool kNumbersOnly<glm::vec<N, float, glm::defaultp>> = true;
template <class T>
inline constexpr bool kNumbersOnly<std::vector<T>> = kNumbersOnly<T>;

template <class T>
inline constexpr bool kHasLength = false;
template <>
inline constexpr bool kHasLength<std::string> = true;
template <class T>
inline constexpr bool kHasLength<std::vector<T>> = true;

template <class Owner>
class FieldList;

// The field just added, so that what the game needs of it is said where it is declared.
// Everything else passes on to the list.
template <class Owner, class M>
class DeclaredField {
 public:
  explicit DeclaredField(FieldList<Owner>& list) : list_(list) {}

  // A record read from data without it (or with null) is an error naming the field, not an
  // empty value met later in the game.
  DeclaredField& Required() {
    Last().required = true;
    return *this;
  }
  // Every number of the value in min..max, both included.
  DeclaredField& Range(double min, double max) {
    static_assert(kNumbersOnly<M>, "a range applies to numbers, vectors and lists of them");
    Last().range = FieldInfo::NumberRange{min, max};
    return *this;
  }
  // At least one item (or character): what the game looks up in it would fail.
  DeclaredField& NotEmpty() {
    static_assert(kHasLength<M>, "NotEmpty applies to lists and texts");
    Last().notEmpty = true;
    return *this;
  }
  // A scene's build index, which the scene list must name: loading another would fail
  // only when the game gets there.
  DeclaredField& BuildIndex() {
    static_assert(std::is_integral_v<M> && !std::is_same_v<M, bool>,
                  "BuildIndex applies to integers");
    Last().buildIndex = true;
    return *this;
  }

  // The data path of a PNG picture: a missing or damaged one would be drawn as a plain colour.
  DeclaredField& Picture() {
    static_assert(std::is_same_v<M, std::string>, "Picture applies to texts");
    Last().picture = true;
    return *this;
  }

  template <class M2, class Base>
  DeclaredField<Owner, M2> Add(std::string name, M2 Base::*member) {
    return list_.Add(std::move(name), member);
  }
  template <class Base>
  FieldList<Owner>& Inherit() {
    return list_.template Inherit<Base>();
  }
  std::vector<FieldInfo>& Fields() { return list_.Fields(); }

 private:
  FieldInfo& Last() { return list_.Fields().back(); }
  FieldList<Owner>& list_;
};

template <class Owner>
class FieldList {
 public:
  template <class M, class Base>
  DeclaredField<Owner, M> Add(std::string name, M Base::*member);

  // Declares the fields of a base class (which declares them for FieldList<Base>).
  template <class Base>
  FieldList& Inherit();

  std::vector<FieldInfo>& Fields() { return fields_; }

 private:
  std::vector<FieldInfo> fields_;
};

template <class T>
struct HasDeclaredFields<T, std::void_t<decltype(T::DeclareFields(std::declval<FieldList<T>&>()))>>
    : std::true_type {};

template <class T>
std::vector<FieldInfo> DeclaredFieldsOf() {
  FieldList<T> list;
  if constexpr (HasDeclaredFields<T>::value) T::DeclareFields(list);
  return std::move(list.Fields());
}

// Reads a JSON object into a record's declared fields; unknown keys are errors.
void ReadDeclaredFields(void* owner, const std::vector<FieldInfo>& fields, const Json& object,
                        FieldReader& reader,
                        std::initializer_list<std::string_view> reservedKeys = {});
Json WriteDeclaredFields(const void* owner, const std::vector<FieldInfo>& fields);
// Every number in the value (recursing into arrays) within the range; false after reporting
// each one outside. Values of another shape are left to the field's own reader.
bool NumbersInRange(const Json& value, const FieldInfo::NumberRange& range, FieldReader& reader);

template <class T>
inline constexpr bool kHoldsRefs = false;
template <class T>
inline constexpr bool kHoldsRefs<Ref<T>> = true;
template <class T>
inline constexpr bool kHoldsRefs<std::vector<T>> = kHoldsRefs<T>;
// Records may hold references in any field; their codec remaps only the fields that do.
template <class T>
requires(HasDeclaredFields<T>::value) inline constexpr bool kHoldsRefs<T> = true;

// ---- codecs ----

template <>
struct FieldCodec<bool> {
  static void Read(const Json& j, bool& v, FieldReader& r) {
    if (!j.is_boolean())
      return r.Error(std::string("expected a boolean, found ") + JsonTypeName(j));
    v = j.get<bool>();
  }
  static Json Write(const bool& v) { return v; }
};

// Integers must fit the field's type: a value that would wrap is an error, never a
// silently different number.
bool ReadInteger(const Json& j, long double min, long double max, long double& out, FieldReader& r);

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static void Read(const Json& j, T& v, FieldReader& r) {
    long double value = 0;
    if (ReadInteger(j, static_cast<long double>(std::numeric_limits<T>::min()),
                    static_cast<long double>(std::numeric_limits<T>::max()), value, r))
      v = static_cast<T>(value);
  }
  static Json Write(const T& v) { return v; }
};

// A number for a float field: an error when it is beyond the float range (it would read as
// an infinity).
bool ReadNumber(const Json& j, double& out, FieldReader& r, bool asFloat);

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static void Read(const Json& j, T& v, FieldReader& r) {
    double value = 0;
    if (ReadNumber(j, value, r, std::is_same_v<T, float>)) v = static_cast<T>(value);
  }
  static Json Write(const T& v) { return v; }
};

template <>
struct FieldCodec<std::string> {
  static void Read(const Json& j, std::string& v, FieldReader& r) {
    if (!j.is_string()) return r.Error(std::string("expected a string, found ") + JsonTypeName(j));
    v = j.get<std::string>();
  }
  static Json Write(const std::string& v) { return v; }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void Read(const Json& j, E& v, FieldReader& r) {
    if (j.is_string()) {
      for (const auto& [value, name] : EnumNames<E>::kEntries) {
        if (j.get<std::string>() == name) {
          v = value;
          return;
        }
      }
      std::string names;
      for (const auto& entry : EnumNames<E>::kEntries)
        names += std::string(names.empty() ? "" : ", ") + entry.second;
      return r.Error("unknown value \"" + j.get<std::string>() + "\" (one of: " + names + ")");
    }
    r.Error(std::string("expected the name of a value, found ") + JsonTypeName(j));
  }
  static Json Write(const E& v) { return EnumName(v); }
};

void ReadFloats(const Json& j, float* out, int count, FieldReader& r);

template <int N>
struct FieldCodec<glm::vec<N, float, glm::defaultp>> {
  using V = glm::vec<N, float, glm::defaultp>;
  static void Read(const Json& j, V& v, FieldReader& r) { ReadFloats(j, &v[0], N, r); }
  static Json Write(const V& v) {
    Json a = Json::array();
    for (int i = 0; i < N; ++i) a.push_back(v[i]);
    return a;
  }
};

template <>
struct FieldCodec<Quat> {
  static void Read(const Json& j, Quat& v, FieldReader& r);
  static Json Write(const Quat& v);
};

template <>
struct FieldCodec<Color> {
  static void Read(const Json& j, Color& v, FieldReader& r);
  static Json Write(const Color& v);
};

void ReadRefJson(const Json& j, Referenceable*& out, FieldReader& r);
// The first component of a scene object that matches; null when target is not an object.
Component* FirstComponentWhere(Referenceable* target, bool (*match)(Component*));
std::string RefDescription(const Referenceable* target);

template <class T>
struct FieldCodec<Ref<T>> {
  static void Read(const Json& j, Ref<T>& v, FieldReader& r) {
    Referenceable* target = nullptr;
    ReadRefJson(j, target, r);
    if (!target) {
      v = nullptr;
      return;
    }
    T* typed = dynamic_cast<T*>(target);
    if constexpr (std::is_base_of_v<Component, T>) {
      // A reference to an object where a component is wanted picks the object's component.
      if (!typed) {
        typed = dynamic_cast<T*>(FirstComponentWhere(
            target, [](Component* c) { return dynamic_cast<T*>(c) != nullptr; }));
      }
    }
    if (!typed) return r.Error("the reference " + j.dump() + " is not of the expected type");
    v = typed;
  }
  static Json Write(const Ref<T>& v) {
    if (!v) return nullptr;
    return RefDescription(dynamic_cast<const Referenceable*>(v.Get()));
  }
  static void Remap(Ref<T>& v, const RefRemap& remap) {
    T* current = v.Get();
    if (!current) return;
    auto it = remap.find(dynamic_cast<const Referenceable*>(current));
    if (it != remap.end()) v = dynamic_cast<T*>(it->second);
  }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static void Read(const Json& j, std::vector<T>& v, FieldReader& r) {
    if (!j.is_array()) return r.Error(std::string("expected an array, found ") + JsonTypeName(j));
    v.clear();
    v.resize(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      r.PushField("[" + std::to_string(i) + "]");
      FieldCodec<T>::Read(j[i], v[i], r);
      r.PopField();
    }
  }
  static Json Write(const std::vector<T>& v) {
    Json a = Json::array();
    for (const T& item : v) a.push_back(FieldCodec<T>::Write(item));
    return a;
  }
  static void Remap(std::vector<T>& v, const RefRemap& remap) {
    if constexpr (kHoldsRefs<T> &&
                  requires(T & t, const RefRemap& r) { FieldCodec<T>::Remap(t, r); }) {
      for (T& item : v) FieldCodec<T>::Remap(item, remap);
    }
  }
};

// Plain records with their own declared fields.
template <class T>
struct FieldCodec<
    T, std::enable_if_t<HasDeclaredFields<T>::value && !std::is_base_of_v<Component, T>>> {
  static const std::vector<FieldInfo>& Fields() {
    static const std::vector<FieldInfo> fields = DeclaredFieldsOf<T>();
    return fields;
  }
  static void Read(const Json& j, T& v, FieldReader& r) {
    if (!j.is_object()) return r.Error(std::string("expected an object, found ") + JsonTypeName(j));
    ReadDeclaredFields(&v, Fields(), j, r);
  }
  static Json Write(const T& v) { return WriteDeclaredFields(&v, Fields()); }
  static void Remap(T& v, const RefRemap& remap) {
    for (const FieldInfo& field : Fields()) {
      if (field.remap) field.remap(&v, remap);
    }
  }
};

// Data assets held by shared pointer: a path to an asset file.
const AssetType* FindAssetTypeFor(std::type_index type);

template <class T>
struct FieldCodec<std::shared_ptr<T>> {
  static void Read(const Json& j, std::shared_ptr<T>& v, FieldReader& r) {
    if (j.is_null()) {
      v.reset();
      return;
    }
    if (!j.is_string())
      return r.Error(std::string("expected the path of a data file, found ") + JsonTypeName(j));
    const AssetType* type = FindAssetTypeFor(typeid(T));
    if (!type) return r.Error("no data asset type is registered for this field");
    v = std::static_pointer_cast<T>(r.LoadAsset(j.get<std::string>(), *type));
  }
  static Json Write(const std::shared_ptr<T>& v) { return v ? Json("<asset>") : Json(nullptr); }
};

template <class Owner>
template <class M, class Base>
DeclaredField<Owner, M> FieldList<Owner>::Add(std::string name, M Base::*member) {
  static_assert(std::is_base_of_v<Base, Owner> || std::is_same_v<Base, Owner>);
  FieldInfo info;
  info.name = std::move(name);
  info.copy = [member](void* dst, const void* src) {
    static_cast<Owner*>(dst)->*member = static_cast<const Owner*>(src)->*member;
  };
  info.read = [member](void* owner, const Json& value, FieldReader& reader) {
    FieldCodec<M>::Read(value, static_cast<Owner*>(owner)->*member, reader);
  };
  info.write = [member](const void* owner) {
    return FieldCodec<M>::Write(static_cast<const Owner*>(owner)->*member);
  };
  if constexpr (kHoldsRefs<M> &&
                requires(M & m, const RefRemap& r) { FieldCodec<M>::Remap(m, r); }) {
    info.remap = [member](void* owner, const RefRemap& remap) {
      FieldCodec<M>::Remap(static_cast<Owner*>(owner)->*member, remap);
    };
  }
  fields_.push_back(std::move(info));
  return DeclaredField<Owner, M>(*this);
}

template <class Owner>
template <class Base>
FieldList<Owner>& FieldList<Owner>::Inherit() {
  static_assert(std::is_base_of_v<Base, Owner>);
  for (FieldInfo& base : DeclaredFieldsOf<Base>()) {
    FieldInfo info;
    info.name = base.name;
    auto up = [](void* p) -> void* { return static_cast<Base*>(static_cast<Owner*>(p)); };
    auto cup = [](const void* p) -> const void* {
      return static_cast<const Base*>(static_cast<const Owner*>(p));
    };
    info.copy = [f = base.copy, up, cup](void* d, const void* s) { f(up(d), cup(s)); };
    info.read = [f = base.read, up](void* o, const Json& v, FieldReader& r) { f(up(o), v, r); };
    info.write = [f = base.write, cup](const void* o) { return f(cup(o)); };
    if (base.remap) info.remap = [f = base.remap, up](void* o, const RefRemap& m) { f(up(o), m); };
    info.required = base.required;
    info.range = base.range;
    info.notEmpty = base.notEmpty;
    info.buildIndex = base.buildIndex;
    info.picture = base.picture;
    fields_.push_back(std::move(info));
  }
  return *this;
}

}  // namespace ql
