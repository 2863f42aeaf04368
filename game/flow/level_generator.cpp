/*
 * Assembles a generated level from an authored one. Awake groups the pool sections by access
 * level; AdaptLevel then seeds the world's generator, fills the middle from the pool, shuffles,
 * inserts checkpoints and computes offsets. Section picks and offsets draw from one random
 * sequence, so adding, dropping or reordering a draw changes the levels that follow from a number.
 * The pools hold addresses into the section assets, whose lists must not be resized while these
 * are in use.
 */
#include "game/flow/level_generator.h"

#include <algorithm>

#include "engine/core/log.h"
#include "game/runtime/constants.h"
#include "game/runtime/kestrel_sdk.h"

namespace ql {

void LevelGenerator::DeclareFields(FieldList<LevelGenerator>& f) {
  f.Add("m_GenerableSections", &LevelGenerator::m_GenerableSections)
      .Add("m_GenerableCheckpoints", &LevelGenerator::m_GenerableCheckpoints)
      .Add("m_RepeatGeneratedLevelAfter", &LevelGenerator::m_RepeatGeneratedLevelAfter)
      .Range(0, 1000000)
      .Add("m_RemoveCheckpointsBeforeLevel", &LevelGenerator::m_RemoveCheckpointsBeforeLevel)
      .Range(0, 1000000)
      .Add("m_MinXOffset", &LevelGenerator::m_MinXOffset)
      .Range(-10000, 10000)
      .Add("m_MaxXOffset", &LevelGenerator::m_MaxXOffset)
      .Range(-10000, 10000);
}

void LevelGenerator::Awake() {
  m_LevelSectionV2.clear();
  m_CheckPointSections.clear();
  m_SectionsAvailabilities.clear();
  if (m_GenerableSections) {
    for (const SectionConfigV2& s : m_GenerableSections->sections) m_LevelSectionV2.push_back(&s);
  }
  if (m_GenerableCheckpoints) {
    for (const SectionConfigV2& s : m_GenerableCheckpoints->sections)
      m_CheckPointSections.push_back(&s);
  }
  // Grouped by level access, keys in order of first appearance.
  for (const SectionConfigV2* s : m_LevelSectionV2) {
    // A missing variant or a negative access level counts as 0.
    const int key = std::max(0, s->sectionVariant ? s->sectionVariant->levelAccess : 0);
    auto it = std::find_if(m_SectionsAvailabilities.begin(), m_SectionsAvailabilities.end(),
                           [key](const auto& entry) { return entry.first == key; });
    if (it == m_SectionsAvailabilities.end()) {
      m_SectionsAvailabilities.push_back({key, {}});
      // push_back may reallocate and invalidate iterators, so the new group is looked up afresh.
      it = std::prev(m_SectionsAvailabilities.end());
    }
    it->second.push_back(s);
  }
}

void LevelGenerator::Init() {
  const std::string cohort = KestrelSdk::GetPlayerCohort();
  if (cohort == HalvikConstants::AB::c_InfiniteLevelsV2 ||
      cohort == HalvikConstants::AB::c_CheckpointRVV2 ||
      cohort == HalvikConstants::AB::c_CheckpointFSLongerLevel ||
      cohort == HalvikConstants::AB::c_CheckpointFSVeryLongLevelNoEndScreen) {
    // Replaces the authored value, so it affects only levels adapted afterwards. Level 60 then
    // seeds with 60 % 53 = 7.
    m_RepeatGeneratedLevelAfter = 53;
  }
}

std::vector<const SectionConfigV2*> LevelGenerator::GetAvailableSectionsAtLevel(
    int _CurrentLevel) const {
  std::vector<const SectionConfigV2*> out;
  for (const auto& [key, sections] : m_SectionsAvailabilities) {
    // With keys 0, 5 and 10, level 7 gets the first two groups. Picks are made by position, so the
    // order of the groups matters to the result.
    if (_CurrentLevel >= key) out.insert(out.end(), sections.begin(), sections.end());
  }
  return out;
}

int LevelGenerator::GetCurrentBotDifficulty(const std::vector<SectionConfigV2>& _Sections) {
  int sum = 0;
  for (const SectionConfigV2& s : _Sections) sum += s.BotDifficulty();
  return sum;
}

bool LevelGenerator::GetRandomSection(const std::vector<const SectionConfigV2*>& _FromSections,
                                      const SectionConfigV2*& _LevelSection,
                                      const std::vector<const SectionConfigV2*>* _Exceptions) {
  std::vector<const SectionConfigV2*> candidates = _FromSections;
  if (_Exceptions && !_Exceptions->empty()) {
    std::erase_if(candidates, [&](const SectionConfigV2* s) {
      return std::find(_Exceptions->begin(), _Exceptions->end(), s) != _Exceptions->end();
    });
  }
  // Returns before drawing: an empty choice uses up no random number and leaves _LevelSection
  // untouched.
  if (candidates.empty()) return false;
  _LevelSection = candidates[static_cast<std::size_t>(
      GetWorld().Rng().Range(0, static_cast<int>(candidates.size())))];
  return true;
}

std::vector<SectionConfigV2> LevelGenerator::AdaptLevel(const LevelObjectV2& level,
                                                        float& _LowestYOffset,
                                                        std::vector<Vec3>& _ForceOffsets,
                                                        int minDifficulty, int checkpointFrequency,
                                                        bool /*_IsShuffled*/, int L) {
  const bool keepOrder = L <= 150 || level.DoesContainHostageWithChain;
  // Narrows the member that GetRandomLevelSection also draws from. It is rebuilt from the groups
  // on each call, so an earlier, lower level does not shrink it for good.
  m_LevelSectionV2 = GetAvailableSectionsAtLevel(L);
  // The test also keeps a setting of 0 from dividing by zero; 0 or less seeds with the level
  // number itself.
  const int seed = m_RepeatGeneratedLevelAfter >= 1 ? L % m_RepeatGeneratedLevelAfter : L;
  GetWorld().Rng().Seed(static_cast<std::uint64_t>(static_cast<std::int64_t>(seed)));

  std::vector<SectionConfigV2> work = level.sections;
  if (work.size() < 2) {
    Log::Error("A generated level needs at least a first and a last section; it has {}",
               work.size());
    _LowestYOffset = work.empty() ? 0 : work.front().LowestSplinePoint();
    _ForceOffsets.assign(work.size(), Vec3(0));
    return work;
  }
  // A copy, since the erase below would leave a reference pointing at another section.
  const SectionConfigV2 first = work.front();
  work.erase(work.begin());
  const SectionConfigV2 last = work.back();
  work.pop_back();
  if (L >= 54) work.clear();

  // Counts the middle only; bots in the first and last sections add nothing towards minDifficulty.
  int difficulty = GetCurrentBotDifficulty(work);
  if (L > m_RemoveCheckpointsBeforeLevel) {
    std::vector<const SectionConfigV2*> exceptions;
    int attempts = 0;
    while (difficulty < minDifficulty) {
      const SectionConfigV2* picked = nullptr;
      if (GetRandomSection(m_LevelSectionV2, picked, &exceptions)) {
        // Only the latest pick is barred, so a section may return later but not twice running.
        exceptions.clear();
        work.push_back(*picked);
        exceptions.push_back(picked);
        difficulty += picked->BotDifficulty();
      }
      // If each pick adds at least 1, minDifficulty attempts are enough. The limit is passed only
      // when picks fail or bring no bots, which could otherwise loop forever.
      if (++attempts > minDifficulty) {
        Log::Error("loop emergency break");
        break;
      }
    }
  }

  // Uses its own generator, so shuffling does not disturb the world's sequence. It has to precede
  // the checkpoints, which are spaced by the difficulty of the final order.
  if (!keepOrder) ExtendedList::Shuffle(work, seed);

  if (L > m_RemoveCheckpointsBeforeLevel) {
    int sinceLast = 0, done = 0;
    for (std::size_t i = 0; i < work.size(); ++i) {
      const int d = work[i].BotDifficulty();
      sinceLast += d;
      done += d;
      const SectionConfigV2* checkpoint = nullptr;
      // Needs enough difficulty both behind and ahead. With four sections of 3 and a frequency of
      // 4, one goes in after the second (6 since the last, 6 left) but none after the fourth (0
      // left). The draw comes last, so it happens only when both tests hold.
      if (sinceLast > checkpointFrequency && difficulty - done >= checkpointFrequency &&
          GetRandomSection(m_CheckPointSections, checkpoint, nullptr)) {
        work.insert(work.begin() + static_cast<std::ptrdiff_t>(i) + 1, *checkpoint);
        // Steps over the inserted checkpoint, whose own bots must not count in either running sum.
        ++i;
        sinceLast = 0;
      }
    }
  }

  work.insert(work.begin(), first);
  work.push_back(last);
  // Offsets match sections by index, so the first and last must be back in place.
  _ForceOffsets = DefineOffsetSections(work, _LowestYOffset);
  return work;
}

std::vector<Vec3> LevelGenerator::DefineOffsetSections(const std::vector<SectionConfigV2>& sections,
                                                       float& lowest) {
  std::vector<Vec3> offsets(sections.size(), Vec3(0));
  if (sections.empty()) {
    lowest = 0;
    return offsets;
  }
  lowest = sections[0].LowestSplinePoint() + sections[0].offset.y;
  if (sections.size() < 2) return offsets;
  const Vec3 reference = sections[1].PathOverallDirection();
  // The first two sections and the last keep a zero offset.
  for (std::size_t i = 2; i + 1 < sections.size(); ++i) {
    lowest = std::min(lowest, sections[i].LowestSplinePoint() + sections[i].offset.y);
    // For unit vectors the dot product is the cosine, so this means within about 18 degrees of the
    // second section. A section without a direction gives 0 and is not shifted.
    if (glm::dot(reference, sections[i].PathOverallDirection()) > 0.95f) {
      offsets[i] = DefineOffset(m_MinXOffset, m_MaxXOffset, 5, 10, false, false);
    }
  }
  return offsets;
}

Vec3 LevelGenerator::DefineOffset(float _Xmin, float _Xmax, float _Ymin, float _Ymax, bool, bool) {
  Random& random = GetWorld().Rng();
  float x = random.Range(_Xmin, _Xmax);
  random.Range(_Ymin, _Ymax);  // drawn and discarded: keeps the sequence of later draws
  // Mirrors the shift to the other side on one of two outcomes: a range of 50 to 70 also yields
  // -70 to -50.
  if (random.Range(0, 2) == 1) x = -x;
  // Also discarded; each call takes four draws.
  random.Range(0, 2);
  return {x, 0, 0};
}

}  // namespace ql
