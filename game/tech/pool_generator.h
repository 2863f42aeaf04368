// PoolGenerator and PoolObject: a small demonstration of the pool. The generator makes the
// pool "TestPool" of four copies of its object and takes one out every c_GenerationRate
// seconds at its own position; each copy rises for c_TimeToFree seconds and gives itself
// back. With a limited pool the oldest copy is recycled; otherwise the pool grows.
#pragma once

#include "engine/core/world.h"
#include "game/tech/pool_manager.h"

namespace ql::KestrelPackages::Tech {

class PoolGenerator : public Component {
 public:
  static constexpr float c_GenerationRate = 0.2f;
  static constexpr const char* kPoolName = "TestPool";

  Ref<SceneObject> m_PoolObject;
  bool m_isLimited = false;

  void Awake() override;
  void Start() override;
  void Update() override;

  static void DeclareFields(FieldList<PoolGenerator>& f) {
    f.Add("m_PoolObject", &PoolGenerator::m_PoolObject)
        .Add("m_isLimited", &PoolGenerator::m_isLimited);
  }

 private:
  float m_GenerationTime = 0;
  Transform* m_Transform = nullptr;
  Ref<PoolManager> m_PoolManager;
};

class PoolObject : public Component {
 public:
  static constexpr float c_TimeToFree = 1.0f;
  static constexpr float c_Speed = 5.0f;

  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  float m_EnableTime = 0;
  Transform* m_Transform = nullptr;
  Ref<PoolManager> m_PoolManager;
};

}  // namespace ql::KestrelPackages::Tech
