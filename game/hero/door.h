// Door: two leaves that swing open, the left one to -90 degrees and the right one to +90
// degrees about the vertical axis, in 2 seconds. Checkpoints open their entry and exit
// doors with it, the finish line its gate. A door missing a leaf stays shut.
#pragma once

#include "engine/core/world.h"

namespace ql {

class Door : public Component {
 public:
  Ref<SceneObject> m_RightDoor;
  Ref<SceneObject> m_LeftDoor;

  static constexpr float kOpenSeconds = 2;

  void Open();
  bool IsOpen() const { return opened_; }
  bool ReceiveCall(std::string_view operation, const std::vector<std::string>&) override;

  static void DeclareFields(FieldList<Door>& f) {
    f.Add("m_RightDoor", &Door::m_RightDoor).Add("m_LeftDoor", &Door::m_LeftDoor);
  }

 private:
  bool opened_ = false;
};

}  // namespace ql
