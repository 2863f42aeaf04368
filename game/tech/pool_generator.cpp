/*
 * Drives a pool from both ends: the generator creates it and takes copies on a timer, and each
 * copy moves upward and returns itself when its time is up. With a copy taken about every 0.2 s
 * and kept for about 1 s, around five are in use at once, one more than the four made at the
 * start, so the pool's growth or recycling comes into play.
 */
#include "game/tech/pool_generator.h"

#include "engine/core/log.h"

namespace ql::KestrelPackages::Tech {

void PoolGenerator::Awake() {
  m_Transform = &GetTransform();
  m_PoolManager = PoolManager::Instance();
  if (PoolManager* pools = m_PoolManager.Get()) {
    // The name is shared by all generators: a second one in the scene is refused here and then
    // draws from the first one's pool.
    pools->CreatePool(kPoolName, m_PoolObject.Get(), 4, m_isLimited);
  } else {
    Log::Warning("{} needs a PoolManager in the scene", Object().Name());
  }
}

void PoolGenerator::Start() {
  m_GenerationTime = static_cast<float>(GetWorld().Time().Time());
}

void PoolGenerator::Update() {
  const float now = static_cast<float>(GetWorld().Time().Time());
  if (now - m_GenerationTime <= c_GenerationRate) return;
  // Restarting from now, not adding the interval, means a long frame yields one copy and no burst
  // to catch up.
  m_GenerationTime = now;
  PoolManager* pools = m_PoolManager.Get();
  if (!pools) return;
  if (SceneObject* instance = pools->GetInstance(kPoolName)) {
    instance->GetTransform().SetPosition(m_Transform->Position());
  }
}

void PoolObject::Awake() {
  m_Transform = &GetTransform();
  m_PoolManager = PoolManager::Instance();
}

// Restarts the lifetime at each activation, so a reused copy gets its full time again.
void PoolObject::OnEnable() {
  m_EnableTime = static_cast<float>(GetWorld().Time().Time());
}

void PoolObject::Update() {
  World& world = GetWorld();
  m_Transform->Translate(kUp * (c_Speed * world.Time().DeltaTime()));
  if (static_cast<float>(world.Time().Time()) - m_EnableTime > c_TimeToFree) {
    if (PoolManager* pools = m_PoolManager.Get())
      pools->FreeInstance(PoolGenerator::kPoolName, &Object());
  }
}

}  // namespace ql::KestrelPackages::Tech
