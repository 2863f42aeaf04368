// The registry of component and data-asset types: how to create one, its authored fields,
// and which per-frame hooks it overrides. Types are registered by name once at start
// (each module has a Register...Types function) so that data files can name them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/fields.h"

namespace ql {

class Component;

struct ComponentType {
  std::string name;  // empty until registered
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  bool hasUpdate = false;
  bool hasLateUpdate = false;
  bool hasFixedUpdate = false;
  // Checks that need several fields (or the object) together, run by the loader once the
  // fields of a component read from data are read: the type's
  // `std::vector<std::string> Validate() const`, when it has one. Each text is one problem.
  std::function<std::vector<std::string>(const Component&)> validate;
  // Dense number of the type (in the order types are first used), for per-type tables.
  int index = -1;
};

struct AssetType {
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::shared_ptr<void>()> create;
  std::vector<FieldInfo> fields;
  // Checks that need the whole asset (keys in order, names that resolve...), run by the
  // loader once the fields are read: the type's `std::vector<std::string> Validate()`,
  // when it has one. Each text is one problem.
  std::function<std::vector<std::string>(void* asset)> validate;
  // Tells an asset the file it was read from, when the type has `std::string sourceFile`:
  // checks made later by whoever uses the asset can then name that file.
  std::function<void(void* asset, const std::string& file)> setSourceFile;
};

template <class T, class = void>
struct HasValidate : std::false_type {};
template <class T>
struct HasValidate<T, std::void_t<decltype(std::declval<T&>().Validate())>>
    : std::is_convertible<decltype(std::declval<T&>().Validate()), std::vector<std::string>> {};

class TypeRegistry {
 public:
  template <class T>
  static const ComponentType& TypeOf() {
    static ComponentType& type = Intern(MakeComponentType<T>());
    return type;
  }
  template <class T>
  static void RegisterComponent(std::string name) {
    Name(const_cast<ComponentType&>(TypeOf<T>()), std::move(name));
  }
  static const ComponentType* FindComponent(std::string_view name);

  template <class T>
  static void RegisterAsset(std::string name) {
    AssetType type;
    type.name = std::move(name);
    type.type = typeid(T);
    type.create = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
    type.fields = DeclaredFieldsOf<T>();
    if constexpr (HasValidate<T>::value)
      type.validate = [](void* asset) { return static_cast<T*>(asset)->Validate(); };
    if constexpr (requires(T & t) { t.sourceFile = std::string(); })
      type.setSourceFile = [](void* asset, const std::string& file) {
        static_cast<T*>(asset)->sourceFile = file;
      };
    AddAsset(std::move(type));
  }
  static const AssetType* FindAsset(std::string_view name);
  static const AssetType* FindAsset(std::type_index type);

 private:
  template <class T>
  static ComponentType MakeComponentType();
  static ComponentType& Intern(ComponentType type);
  static void Name(ComponentType& type, std::string name);
  static void AddAsset(AssetType type);
};

template <class T>
ComponentType TypeRegistry::MakeComponentType() {
  ComponentType type;
  type.type = typeid(T);
  if constexpr (std::is_default_constructible_v<T>) {
    type.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
  }
  type.fields = DeclaredFieldsOf<T>();
  // A hook counts as overridden when T's member is not the base one.
  type.hasUpdate = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
  type.hasLateUpdate = !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
  type.hasFixedUpdate = !std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
  if constexpr (HasValidate<const T>::value)
    type.validate = [](const Component& c) { return static_cast<const T&>(c).Validate(); };
  return type;
}

}  // namespace ql
