// A component that writes every lifecycle hook it receives into a shared journal.
#pragma once

#include <string>
#include <vector>

#include "engine/core/world.h"

namespace ql::test {

using Journal = std::vector<std::string>;

class Probe : public Component {
 public:
  Journal* journal = nullptr;
  std::string label;
  std::function<void(Probe&)> onAwake, onStart, onUpdate, onDestroy;

  void Awake() override {
    Note("Awake");
    if (onAwake) onAwake(*this);
  }
  void OnEnable() override { Note("OnEnable"); }
  void OnDisable() override { Note("OnDisable"); }
  void Start() override {
    Note("Start");
    if (onStart) onStart(*this);
  }
  void Update() override {
    Note("Update");
    if (onUpdate) onUpdate(*this);
  }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDestroy() override {
    Note("OnDestroy");
    if (onDestroy) onDestroy(*this);
  }

  void Note(const char* what) {
    if (journal) journal->push_back(label + "." + what);
  }
};

inline Probe& AddProbe(SceneObject& object, Journal& journal, std::string label) {
  // Journal and label must be known before the hooks run, so build the component first.
  auto probe = std::make_unique<Probe>();
  probe->journal = &journal;
  probe->label = std::move(label);
  Probe& ref = *probe;
  object.AddComponent(std::move(probe), TypeRegistry::TypeOf<Probe>());
  return ref;
}

// A routine that counts the frames it runs in, one a frame, until stopped.
inline Routine CountFrames(int& ticks) {
  for (;;) {
    ++ticks;
    co_await WaitNextFrame();
  }
}

}  // namespace ql::test
