// LevelGenerator: for the generating cohorts, keeps a level's authored first and last
// sections, fills the middle with pool sections until the level is hard enough, inserts
// checkpoints at intervals and shifts nearly parallel sections sideways. Every draw comes from
// the engine generator seeded by the level number, so a level number always gives the same level.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "game/flow/level_assets.h"

namespace ql {

// Shared list utilities.
struct ExtendedList {
  // Fisher-Yates with its own generator seeded with seed.
  template <class T>
  static void Shuffle(std::vector<T>& list, int seed) {
    Random random(static_cast<std::uint64_t>(static_cast<std::int64_t>(seed)));
    std::size_t n = list.size();
    while (n > 1) {
      const std::size_t k = static_cast<std::size_t>(random.Range(0, static_cast<int>(n)));
      n = n - 1;
      std::swap(list[k], list[n]);
    }
  }
};

class LevelGenerator : public Component {
 public:
  std::shared_ptr<LevelObjectV2> m_GenerableSections;
  std::shared_ptr<LevelObjectV2> m_GenerableCheckpoints;
  int m_RepeatGeneratedLevelAfter = -1;
  int m_RemoveCheckpointsBeforeLevel = 3;
  float m_MinXOffset = 50;
  float m_MaxXOffset = 70;

  // Pool entries are referred to by address, so "the same section" means the same pool entry.
  std::vector<const SectionConfigV2*> m_LevelSectionV2;
  std::vector<const SectionConfigV2*> m_CheckPointSections;
  std::vector<std::pair<int, std::vector<const SectionConfigV2*>>> m_SectionsAvailabilities;

  void Awake() override;
  void Init();
  // levelNumber: the level being built (the game controller's current number).
  std::vector<SectionConfigV2> AdaptLevel(const LevelObjectV2& _LevelObject, float& _LowestYOffset,
                                          std::vector<Vec3>& _ForceOffsets, int _LevelDifficultyMin,
                                          int _CheckPointFrequency, bool _IsShuffled,
                                          int levelNumber);

  bool GetRandomSection(const std::vector<const SectionConfigV2*>& _FromSections,
                        const SectionConfigV2*& _LevelSection,
                        const std::vector<const SectionConfigV2*>* _Exceptions);
  bool GetRandomLevelSection(const SectionConfigV2*& _LevelSection,
                             const std::vector<const SectionConfigV2*>* _Exceptions) {
    return GetRandomSection(m_LevelSectionV2, _LevelSection, _Exceptions);
  }
  bool GetRandomCheckPointSection(const SectionConfigV2*& _CheckPointSection,
                                  const std::vector<const SectionConfigV2*>* _Exceptions) {
    return GetRandomSection(m_CheckPointSections, _CheckPointSection, _Exceptions);
  }
  static int GetCurrentBotDifficulty(const std::vector<SectionConfigV2>& _Sections);
  std::vector<const SectionConfigV2*> GetAvailableSectionsAtLevel(int _CurrentLevel) const;
  std::vector<Vec3> DefineOffsetSections(const std::vector<SectionConfigV2>& _Sections,
                                         float& _LowestYOffset);
  Vec3 DefineOffset(float _Xmin, float _Xmax, float _Ymin, float _Ymax, bool _AllowNegativeY,
                    bool _AllowPositiveY);

  static void DeclareFields(FieldList<LevelGenerator>& f);
};

}  // namespace ql
