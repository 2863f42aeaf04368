/*
 * Keeps one arrow type loaded: Awake indexes the authored entries by their template's type, hides
 * their bow models and loads the starting type. Later switches, including those arriving by name
 * through ReceiveCall, take the same path through LoadArrow. That path swaps the shown bow and
 * copies the entry into the current fields, then makes sure the pool exists and finally notifies
 * listeners, so they find both fields and pool ready.
 */
#include "game/hero/arrow_manager.h"

#include "engine/core/log.h"
#include "engine/physics/rigid_body.h"
#include "game/progression/particle_manager.h"
#include "game/tech/pool_manager.h"

namespace ql {
namespace {
// The change effect shows a little above and in front of the bow, as the new bow appears.
constexpr Vec3 kChangeEffectOffset{0, 1, 2.5f};
constexpr float kChangeEffectDelay = 0.3f;

// The match is exact and case-sensitive: "Frost" gives Type::Frost, while "frost" returns false
// and leaves out untouched.
bool ParseArrowType(std::string_view text, Arrow::Type& out) {
  for (const auto& [value, name] : EnumNames<Arrow::Type>::kEntries) {
    if (text == name) {
      out = value;
      return true;
    }
  }
  return false;
}
}  // namespace

// Entries without a template are passed over here; Awake logs and skips those.
std::vector<std::string> ArrowManager::Validate() const {
  std::vector<std::string> problems;
  for (std::size_t i = 0; i < arrowPairs.size(); ++i) {
    const Arrow* arrow = arrowPairs[i].arrow.Get();
    if (arrow && !arrow->Object().Get<RigidBody>())
      problems.push_back("arrowPairs[" + std::to_string(i) +
                         "].arrow: the arrow template has no RigidBody to fly with");
  }
  return problems;
}

void ArrowManager::Awake() {
  currentArrowType = arrowToLoad;
  arrowTypeToArrowDict.clear();
  for (const ArrowDetails& details : arrowPairs) {
    const Arrow* arrowTemplate = details.arrow.Get();
    if (!arrowTemplate) {
      Log::Error("ArrowManager on '{}': an arrowPairs entry has no arrow", Object().Name());
      continue;
    }
    // With two Frost entries the second one is loaded, yet both bow models get hidden below, so
    // the replaced one doesn't stay visible.
    arrowTypeToArrowDict[arrowTemplate->ArrowType()] = details;  // a later entry replaces
    if (SceneObject* bow = details.bowArrowParent.Get()) bow->SetActive(false);
  }
  LoadArrow(currentArrowType);
}

void ArrowManager::OnDestroy() {
  onArrowSwitched.Clear();
}

void ArrowManager::LoadArrow(Arrow::Type type) {
  auto entry = arrowTypeToArrowDict.find(type);
  if (entry == arrowTypeToArrowDict.end()) {
    // Callers only load kinds that have an entry; keep the current one rather than none.
    Log::Error("ArrowManager on '{}': no arrowPairs entry for the arrow type {}", Object().Name(),
               EnumName(type));
    return;
  }
  // Empty on the first load, so the starting bow appears without the change effect. The effect's
  // position is read from the outgoing bow. Loading the current type again also runs through here:
  // its bow is hidden, shown again below, and listeners are called once more.
  if (SceneObject* shown = bowArrowParent.Get()) {
    if (ParticleManager* effects = ParticleManager::Instance())
      effects->PlayParticleAfter(Particles::BowAndArrowChanged,
                                 shown->GetTransform().Position() + kChangeEffectOffset,
                                 kChangeEffectDelay);
    shown->SetActive(false);
  }
  const ArrowDetails& details = entry->second;
  currentArrowType = type;
  arrow = details.arrow;
  displayArrow = details.displayArrow;
  arrowReleaseParticle = details.arrowReleaseParticle;
  bowArrowParent = details.bowArrowParent;
  if (SceneObject* bow = bowArrowParent.Get()) bow->SetActive(true);
  CreatePoolFor(type, details);
  onArrowSwitched.Invoke();
}

// Expects an entry whose arrow still resolves, since the template is dereferenced without a check;
// Awake only stores entries that had one.
void ArrowManager::CreatePoolFor(Arrow::Type type, const ArrowDetails& details) {
  auto* pools = KestrelPackages::Tech::PoolManager::Instance();
  if (!pools) {
    Log::Error("ArrowManager on '{}': the scene has no PoolManager, no {} arrows can be fired",
               Object().Name(), EnumName(type));
    return;
  }
  const std::string& key = ArrowPoolKey(type);
  if (pools->PoolExists(key)) return;  // made on the first load of this type, kept for the scene
  // A combo shot takes three arrows.
  const int count = type == Arrow::Type::Combo1 ? kComboPoolSize : kPoolSize;
  pools->CreatePool(key, &details.arrow->Object(), count, true);
}

bool ArrowManager::ReceiveCall(std::string_view operation,
                               const std::vector<std::string>& arguments) {
  // False means the operation isn't one of this component's. A known operation with bad arguments
  // is logged and still returns true, as it was recognised.
  if (operation != "SwitchAndLoadArrow" && operation != "LoadArrow") return false;
  Arrow::Type type{};
  if (arguments.size() != 1 || !ParseArrowType(arguments[0], type)) {
    Log::Error(
        "ArrowManager on '{}': {} needs one arrow type name (Default, Frost, Explosive or Combo1)",
        Object().Name(), operation);
    return true;
  }
  SwitchAndLoadArrow(type);
  return true;
}

}  // namespace ql
