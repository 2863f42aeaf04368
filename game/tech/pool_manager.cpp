/*
 * Keeps named pools, each split into a free stack and a busy list. CreatePool fills the stack,
 * GetInstance moves its top to the end of the busy list, and FreeInstance moves it back, so the
 * front of the busy list has been out longest. Recycling in a limited pool and FreePool both go
 * through FreeInstance. The scene can destroy pooled objects independently, so stored references
 * are checked before they are handed out or given back.
 */
#include "game/tech/pool_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace ql::KestrelPackages::Tech {

namespace {

// A reference can still resolve to an object already marked as destroyed, so both conditions are
// tested.
bool Alive(const Ref<SceneObject>& object) {
  const SceneObject* o = object.Get();
  return o && !o->IsDestroyed();
}

template <class List>
bool Holds(const List& list, const SceneObject* object) {
  return std::find(list.begin(), list.end(), object) != list.end();
}

}  // namespace

PoolManager::Pool* PoolManager::Find(std::string_view id) {
  // No map exists before the first CreatePool; lookups then report an unknown pool.
  if (!m_Pools) return nullptr;
  const auto it = m_Pools->find(id);
  return it == m_Pools->end() ? nullptr : &it->second;
}

const PoolManager::Pool* PoolManager::FindPool(std::string_view id) const {
  return const_cast<PoolManager*>(this)->Find(id);
}

bool PoolManager::PoolExists(std::string_view id) const {
  return FindPool(id) != nullptr;
}

void PoolManager::CreatePool(const std::string& name, SceneObject* templateObject, int initialCount,
                             bool limitedPool) {
  if (!m_Pools) m_Pools.emplace();
  if (m_Pools->contains(name)) {
    Log::Error("A pool already exists for the object {}", name);
    return;
  }
  Pool pool;
  pool.m_LimitedPool = limitedPool;
  pool.m_Template = templateObject;
  if (templateObject) {
    // A negative count becomes 0; cast to size_t unclamped, it would ask reserve for an enormous
    // size.
    const int count = std::max(initialCount, 0);
    pool.m_FreeInstances.reserve(static_cast<std::size_t>(count));
    pool.m_BusyInstances.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      SceneObject& copy = GetWorld().Instantiate(*templateObject, &Object());
      // Names end in 0 to count - 1. With four copies, the one ending in 3 is pushed last and so
      // is handed out first.
      copy.SetName(copy.Name() + std::to_string(i));
      copy.SetActive(false);
      pool.m_FreeInstances.emplace_back(copy);
    }
  } else {
    Log::Warning("The pool {} has no template: it is registered empty", name);
  }
  m_Pools->emplace(name, std::move(pool));
}

// Loops until an instance is found or none can be had: live free ones first, then recycling for a
// limited pool or a new copy for an unlimited one.
SceneObject* PoolManager::GetInstance(std::string_view id) {
  Pool* pool = Find(id);
  if (!pool) {
    Log::Error("There is no pool for the object {} ! can't return any object", id);
    return nullptr;
  }
  for (;;) {
    while (!pool->m_FreeInstances.empty()) {
      Ref<SceneObject> top = std::move(pool->m_FreeInstances.back());
      pool->m_FreeInstances.pop_back();
      // Something else may have destroyed a free instance (its scene unloading); skip it.
      if (!Alive(top)) continue;
      SceneObject* instance = top.Get();
      pool->m_BusyInstances.push_back(std::move(top));
      instance->SetActive(true);
      return instance;
    }
    if (pool->m_LimitedPool) {
      if (pool->m_BusyInstances.empty()) return nullptr;
      // Held as a copy because FreeInstance erases the list entry. With A, B, C, D busy and
      // nothing free, A is freed, the next pass pops it, and the list becomes B, C, D, A.
      const Ref<SceneObject> oldest = pool->m_BusyInstances.front();
      if (!Alive(oldest)) {
        // FreeInstance rejects destroyed objects without removing them, so a dead entry has to be
        // dropped here or the loop would meet it forever.
        pool->m_BusyInstances.erase(pool->m_BusyInstances.begin());
        continue;
      }
      // The oldest busy instance goes back to the stack and is handed out again at once.
      FreeInstance(id, oldest.Get());
      continue;
    }
    SceneObject* source = pool->m_Template.Get();
    if (!source) {
      Log::Warning("The pool {} has no template: it can't make a new object", id);
      return nullptr;
    }
    SceneObject& copy = GetWorld().Instantiate(*source);
    pool->m_BusyInstances.emplace_back(copy);
    return &copy;
  }
}

void PoolManager::FreeInstance(std::string_view id, SceneObject* instance) {
  Pool* pool = Find(id);
  if (!pool) {
    Log::Error("There is no pool for the object {} ! can't free this object", id);
    return;
  }
  if (!instance || instance->IsDestroyed()) {
    Log::Warning("The pool {} was given no object to free", id);
    return;
  }
  instance->SetActive(false);
  instance->GetTransform().SetParent(&GetTransform(), true);
  // Freeing twice must not push twice, or two later takes would receive the same object. This
  // return leaves the busy list untouched, so it relies on an instance never being in both
  // collections.
  if (Holds(pool->m_FreeInstances, instance)) return;
  auto& busy = pool->m_BusyInstances;
  if (const auto it = std::find(busy.begin(), busy.end(), instance); it != busy.end()) {
    busy.erase(it);
  }
  pool->m_FreeInstances.emplace_back(*instance);
}

// Each pass shortens the busy list by one, either by dropping a dead entry or through
// FreeInstance, which is what ends the loop.
void PoolManager::FreePool(std::string_view id) {
  Pool* pool = Find(id);
  if (!pool) return;
  while (!pool->m_BusyInstances.empty()) {
    SceneObject* oldest = pool->m_BusyInstances.front().Get();
    if (!oldest || oldest->IsDestroyed()) {
      pool->m_BusyInstances.erase(pool->m_BusyInstances.begin());
      continue;
    }
    FreeInstance(id, oldest);
  }
}

void PoolManager::FreeAllPools() {
  if (!m_Pools) return;
  // FreePool changes only the vectors inside a pool, never the map, so iterating over it here
  // stays valid.
  for (const auto& [name, pool] : *m_Pools) FreePool(name);
}

void PoolManager::ReleasePool(std::string_view id) {
  Pool* pool = Find(id);
  if (!pool) return;
  while (!pool->m_FreeInstances.empty()) {
    if (SceneObject* instance = pool->m_FreeInstances.back().Get()) GetWorld().Destroy(*instance);
    pool->m_FreeInstances.pop_back();
  }
  // The pool pointer dangles after this erase.
  m_Pools->erase(m_Pools->find(id));
}

void PoolManager::ReleaseAllPools() {
  if (!m_Pools) return;
  // The names are copied first because ReleasePool erases map entries, which would invalidate an
  // iteration over the map itself.
  std::vector<std::string> names;
  names.reserve(m_Pools->size());
  for (const auto& [name, pool] : *m_Pools) names.push_back(name);
  for (const std::string& name : names) ReleasePool(name);
}

}  // namespace ql::KestrelPackages::Tech
