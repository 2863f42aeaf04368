// The sounds gameplay asks the sound manager for, by name.
#pragma once

#include <cstdint>
#include <utility>

#include "engine/core/fields.h"

namespace ql {

// Ties each sound to a fixed number and a text name, with the enum holding the number and the
// EnumNames table pairing it with the name.
enum class Audios : std::int32_t {
  Explosion = 0,
  Release = 1,
  Glass = 2,
  ArrowShot = 3,
  ArrowHit = 4,
  ArrowWallHit = 5,
  CrateBreak = 6,
  GlassBreak = 7,
  ChainBreak = 8,
  FrostCharacterBreak = 9,
};
// One past the highest value, as the values run from 0 to 9 without gaps; adding a sound means
// raising it.
inline constexpr int kAudiosCount = 10;

template <>
struct EnumNames<Audios> {
  static constexpr std::pair<Audios, const char*> kEntries[] = {
      {Audios::Explosion, "Explosion"},   {Audios::Release, "Release"},
      {Audios::Glass, "Glass"},           {Audios::ArrowShot, "ArrowShot"},
      {Audios::ArrowHit, "ArrowHit"},     {Audios::ArrowWallHit, "ArrowWallHit"},
      {Audios::CrateBreak, "CrateBreak"}, {Audios::GlassBreak, "GlassBreak"},
      {Audios::ChainBreak, "ChainBreak"}, {Audios::FrostCharacterBreak, "FrostCharacterBreak"}};
};

}  // namespace ql
