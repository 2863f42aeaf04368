// ArrowManager: sits beside the bow and holds, for each arrow type, the arrow template, the
// arrow model nocked on the bow, the bow model and the release effect. One type is current;
// loading a type makes it current, shows its bow model, makes sure its pool exists and tells
// the bow (onArrowSwitched), which then takes the new template and models.
#pragma once

#include <map>
#include <vector>

#include "engine/core/callback_list.h"
#include "engine/core/world.h"
#include "game/hero/arrow.h"

namespace ql {

class ArrowManager : public Component {
 public:
  struct ArrowDetails {
    Ref<Arrow> arrow;                       // the template; its type is the entry's key
    Ref<SceneObject> displayArrow;          // the model nocked on the bow
    Ref<SceneObject> bowArrowParent;        // the bow model of this type, with its animator
    Ref<SceneObject> arrowReleaseParticle;  // effect template spawned at each release
    static void DeclareFields(FieldList<ArrowDetails>& f) {
      f.Add("arrow", &ArrowDetails::arrow)
          .Add("displayArrow", &ArrowDetails::displayArrow)
          .Add("bowArrowParent", &ArrowDetails::bowArrowParent)
          .Add("arrowReleaseParticle", &ArrowDetails::arrowReleaseParticle);
    }
  };

  // Authored
  Arrow::Type arrowToLoad = Arrow::Type::Default;
  std::vector<ArrowDetails> arrowPairs;

  // After every load, the current type's entry is readable below.
  CallbackList<> onArrowSwitched;

  Arrow* GetArrow() const { return arrow.Get(); }
  SceneObject* DisplayArrow() const { return displayArrow.Get(); }
  SceneObject* BowArrowParent() const { return bowArrowParent.Get(); }
  SceneObject* ArrowReleaseParticle() const { return arrowReleaseParticle.Get(); }
  Arrow::Type CurrentArrowType() const { return currentArrowType; }
  Arrow::Type ArrowToLoad() const { return arrowToLoad; }
  // Whether an entry exists for the type (only those can be loaded).
  bool HasArrowType(Arrow::Type type) const { return arrowTypeToArrowDict.count(type) != 0; }

  void LoadArrow(Arrow::Type type);
  // Only forwards to LoadArrow; for authored bindings ("SwitchAndLoadArrow" with a type name).
  void SwitchAndLoadArrow(Arrow::Type type) { LoadArrow(type); }

  void Awake() override;
  void OnDestroy() override;
  bool ReceiveCall(std::string_view operation, const std::vector<std::string>& arguments) override;

  static void DeclareFields(FieldList<ArrowManager>& f) {
    f.Add("arrowToLoad", &ArrowManager::arrowToLoad).Add("arrowPairs", &ArrowManager::arrowPairs);
  }
  // Every arrow template flies: without its rigid body the first shot would end the level.
  std::vector<std::string> Validate() const;

 private:
  static constexpr int kPoolSize = 10;
  static constexpr int kComboPoolSize = 15;

  void CreatePoolFor(Arrow::Type type, const ArrowDetails& details);

  std::map<Arrow::Type, ArrowDetails> arrowTypeToArrowDict;
  Ref<Arrow> arrow;
  Ref<SceneObject> displayArrow;
  Ref<SceneObject> bowArrowParent;
  Ref<SceneObject> arrowReleaseParticle;
  Arrow::Type currentArrowType = Arrow::Type::Default;
};

}  // namespace ql
