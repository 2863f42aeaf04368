/*
 * Stores component and asset types and finds them by name, or assets also by C++ type. A component
 * type is interned on its first use and can be found by name only once Name has run, while an
 * asset type arrives complete with its name. The name maps point into the deques, so entries are
 * added but never removed.
 */
#include "engine/core/type_registry.h"

#include <deque>
#include <unordered_map>

#include "engine/core/log.h"

namespace ql {
namespace {
struct Registry {
  std::deque<ComponentType> components;  // deque: stable addresses
  std::unordered_map<std::string, ComponentType*> componentsByName;
  std::deque<AssetType> assets;
  std::unordered_map<std::string, AssetType*> assetsByName;
};
Registry& Get() {
  static Registry registry;
  return registry;
}
}  // namespace

ComponentType& TypeRegistry::Intern(ComponentType type) {
  // The size before the append is the index, so the first type gets 0 and the numbers have no
  // gaps.
  type.index = static_cast<int>(Get().components.size());
  return Get().components.emplace_back(std::move(type));
}

void TypeRegistry::Name(ComponentType& type, std::string name) {
  auto& byName = Get().componentsByName;
  auto it = byName.find(name);
  if (it != byName.end() && it->second != &type) {
    Log::Error("Component type name \"{}\" registered twice", name);
    return;
  }
  type.name = name;
  byName[std::move(name)] = &type;
}

const ComponentType* TypeRegistry::FindComponent(std::string_view name) {
  auto& byName = Get().componentsByName;
  auto it = byName.find(std::string(name));
  return it == byName.end() ? nullptr : it->second;
}

void TypeRegistry::AddAsset(AssetType type) {
  Registry& r = Get();
  // The first registration of a name stays; repeating it with the same type is ignored silently.
  if (auto it = r.assetsByName.find(type.name); it != r.assetsByName.end()) {
    if (it->second->type != type.type)
      Log::Error("Data asset type name \"{}\" registered twice", type.name);
    return;
  }
  AssetType& stored = r.assets.emplace_back(std::move(type));
  r.assetsByName[stored.name] = &stored;
}

const AssetType* TypeRegistry::FindAsset(std::string_view name) {
  auto& byName = Get().assetsByName;
  auto it = byName.find(std::string(name));
  return it == byName.end() ? nullptr : it->second;
}

const AssetType* TypeRegistry::FindAsset(std::type_index type) {
  // Scans in registration order, so a type stored under two names yields the first.
  for (const AssetType& a : Get().assets) {
    if (a.type == type) return &a;
  }
  return nullptr;
}

const AssetType* FindAssetTypeFor(std::type_index type) {
  return TypeRegistry::FindAsset(type);
}

}  // namespace ql
