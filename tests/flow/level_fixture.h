// Level assets built in code for the assembly and generator tests.
#pragma once

#include <memory>

#include "game/flow/level_assets.h"

namespace ql::test {

// The path runs straight through the centre, half the length each way: 100 along z gives -50 and
// 50. The direction must not be zero, as it is normalised. Default bots come first, so the others
// take indexes from defaultBots on.
inline std::shared_ptr<SectionVariant> Variant(float length, int defaultBots = 0, int otherBots = 0,
                                               Vec3 direction = {0, 0, 1}, int levelAccess = 0) {
  auto v = std::make_shared<SectionVariant>();
  v->bounds = {20, 10, length};
  v->levelAccess = levelAccess;
  const Vec3 half = glm::normalize(direction) * (length / 2);
  v->pathPoints = {{-half}, {half}};
  for (int i = 0; i < defaultBots; ++i) v->bots.push_back({Vec3(0, 0, float(i)), BotType::Default});
  for (int i = 0; i < otherBots; ++i) v->bots.push_back({Vec3(1, 0, float(i)), BotType::Giant});
  return v;
}

// Variants are shared, not copied, so tests can recognise a section by its pointer.
inline std::shared_ptr<LevelObjectV2> Level(std::vector<std::shared_ptr<SectionVariant>> variants) {
  auto level = std::make_shared<LevelObjectV2>();
  for (auto& v : variants) level->sections.push_back({v, Vec3(0)});
  return level;
}

}  // namespace ql::test
