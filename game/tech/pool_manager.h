// PoolManager: hands out and takes back copies of an object template under a string key, so
// that objects that appear often (arrows) are made once when a level starts and afterwards
// only activated, deactivated and moved between a free stack and a busy list.
//
// A limited pool never grows: when its free stack is empty it recycles its oldest busy
// instance. An unlimited pool copies its template again, without bound. Every free instance
// is inactive and a child of the pool manager's object; an instance is in at most one of
// the two collections. Failures are logged and play goes on; nothing throws.
//
// Cost: a take or a give-back is a map lookup by name, a push and a pop, and a linear
// search of the busy list (a few tens at most); no heap allocation once the collections
// have reached their working size.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/runtime/singleton.h"

namespace ql::KestrelPackages::Tech {

class PoolManager : public SingletonMB<PoolManager> {
 public:
  struct Pool {
    bool m_LimitedPool = false;
    Ref<SceneObject> m_Template;
    std::vector<Ref<SceneObject>> m_FreeInstances;  // a stack: the back is the top
    std::vector<Ref<SceneObject>> m_BusyInstances;  // index 0 is the oldest handed out
  };

  // Registers a pool and makes count inactive copies of the template for it. A second pool
  // under a name that exists is refused and the first is kept unchanged.
  void CreatePool(const std::string& name, SceneObject* templateObject, int initialCount,
                  bool limitedPool);
  // A free instance, activated; null when there is no such pool or a limited pool has
  // nothing it can recycle.
  SceneObject* GetInstance(std::string_view id);
  // Deactivates the instance and puts it back on the pool's free stack (an object that never
  // came from the pool joins it).
  void FreeInstance(std::string_view id, SceneObject* instance);
  bool PoolExists(std::string_view id) const;
  // Gives back every busy instance of one pool / of every pool.
  void FreePool(std::string_view id);
  void FreeAllPools();
  // Destroys a pool's free instances and forgets the pool; its busy instances are left alone.
  void ReleasePool(std::string_view id);
  void ReleaseAllPools();

  // For tests and tools: the pool of that name, or null.
  const Pool* FindPool(std::string_view id) const;

 private:
  using PoolMap = std::map<std::string, Pool, std::less<>>;
  Pool* Find(std::string_view id);

  // Made at the first CreatePool.
  std::optional<PoolMap> m_Pools;
};

}  // namespace ql::KestrelPackages::Tech
