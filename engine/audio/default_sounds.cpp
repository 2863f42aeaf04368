/*
 * Builds the game's sounds in code, one function per recipe, each stacking layers that name some
 * values and leave the others at SoundLayer's defaults. DefaultSoundRecipes() collects them in one
 * list, and both the in-memory bank and the JSON form are made from that list, so a changed recipe
 * reaches both. Nothing is cached: each call builds the recipes afresh. The last two values of a
 * recipe are its volume and its seed, and the seeds run from 101 to 111 without repeats.
 */
#include "engine/audio/default_sounds.h"

#include <spdlog/fmt/fmt.h>

#include <string>

namespace ql {
namespace {

using W = Waveform;

// A struck bright partial: near-instant attack, a ring that falls away.
SoundLayer Ping(float frequency, float delay, float decay, float volume) {
  // Designated initialisers must follow SoundLayer's declaration order, so a field added here has
  // to go in its proper place. Attack and sustain total just 0.004, so the decay passed in all but
  // sets how long the partial rings.
  return {.wave = W::Sine,
          .delay = delay,
          .attack = 0.001f,
          .sustain = 0.003f,
          .decay = decay,
          .frequency = frequency,
          .volume = volume};
}

// A short bright noise transient: the "tick" at the start of a hit.
SoundLayer Click(float highPass, float decay, float volume) {
  // There is no delay parameter, so a click keeps the layer's default start. Attack and sustain
  // add 0.0035 to the decay: Click(2500, 0.03f, 0.5f) has stage times of 0.0335 in all.
  return {.wave = W::Noise,
          .attack = 0.0005f,
          .sustain = 0.003f,
          .decay = decay,
          .frequency = 40000,
          .highPass = highPass,
          .volume = volume};
}

// The layers hand over to one another. The body's stage times add up to 0.492 and the blast's to
// 0.962, while the tail, delayed by 0.03 and with a slower attack of 0.05, adds up to 0.98 and so
// is the last to finish.
SoundRecipe Explosion() {
  return {"Explosion",
          {
              // Blast: bright noise closing down fast.
              {.wave = W::Noise,
               .attack = 0.002f,
               .sustain = 0.06f,
               .decay = 0.9f,
               .punch = 0.8f,
               .frequency = 9000,
               .slide = -1.5f,
               .lowPass = 4000,
               .lowPassSlide = -3.5f,
               .resonance = 0.25f,
               .volume = 0.9f},
              // Body: a falling sine thump.
              {.wave = W::Sine,
               .attack = 0.002f,
               .sustain = 0.04f,
               .decay = 0.45f,
               .punch = 0.5f,
               .frequency = 120,
               .slide = -2.5f,
               .volume = 1},
              // Tail: slow noise under a low cutoff rumbles on.
              {.wave = W::Noise,
               .delay = 0.03f,
               .attack = 0.05f,
               .sustain = 0.15f,
               .decay = 0.75f,
               .frequency = 400,
               .lowPass = 300,
               .volume = 0.7f},
          },
          0.9f,
          101};
}

// The two pitched layers share their 0.002 attack, so they are heard as one pluck. The lower one
// decays in 0.18 against 0.28, which leaves the string alone at the end. Keep 98 at half of 196
// when retuning, or the octave is lost.
SoundRecipe Release() {
  return {"Release",
          {
              // The string: a triangle twang sagging in pitch with a little wobble.
              {.wave = W::Triangle,
               .attack = 0.002f,
               .sustain = 0.02f,
               .decay = 0.28f,
               .frequency = 196,
               .slide = -0.6f,
               .vibratoDepth = 0.3f,
               .vibratoRate = 18,
               .volume = 0.8f},
              // The limbs: a darker octave below.
              {.wave = W::Square,
               .attack = 0.002f,
               .sustain = 0.01f,
               .decay = 0.18f,
               .frequency = 98,
               .slide = -0.4f,
               .dutyCycle = 0.3f,
               .lowPass = 900,
               .lowPassSlide = -2,
               .volume = 0.45f},
              Click(2500, 0.03f, 0.5f),
          },
          0.85f,
          102};
}

// The partials sit on the notes E7, B7 and G8. The higher a partial, the quieter it is and the
// sooner it dies: decay falls from 0.55 to 0.35 to 0.2, so the ring grows purer until the lowest
// note is left.
SoundRecipe Glass() {
  return {"Glass",
          {
              Ping(2637, 0, 0.55f, 0.6f),
              Ping(3951, 0, 0.35f, 0.35f),
              Ping(6272, 0, 0.2f, 0.2f),
              Click(5000, 0.01f, 0.3f),
          },
          0.8f,
          103};
}

// The noise starts as a band between the high pass at 250 and the low pass at 700, and the
// positive lowPassSlide opens it upward. Its attack of 0.02 is ten times that of the triangle, so
// the string speaks first and the air swells in behind it.
SoundRecipe ArrowShot() {
  return {"ArrowShot",
          {
              // Air: band of noise whose cutoff rises as the arrow leaves.
              {.wave = W::Noise,
               .attack = 0.02f,
               .sustain = 0.06f,
               .decay = 0.2f,
               .frequency = 44100,
               .lowPass = 700,
               .lowPassSlide = 4,
               .resonance = 0.55f,
               .highPass = 250,
               .volume = 0.8f},
              {.wave = W::Triangle,
               .attack = 0.002f,
               .sustain = 0.015f,
               .decay = 0.2f,
               .frequency = 220,
               .slide = -0.8f,
               .vibratoDepth = 0.25f,
               .vibratoRate = 22,
               .volume = 0.55f},
          },
          0.85f,
          104};
}

// The three layers start together and drop out from the top down: stage times add up to 0.046 for
// the slap, 0.081 for the smack and 0.161 for the thud. The low thud is also the loudest, which
// keeps the whole sound dull.
SoundRecipe ArrowHit() {
  return {"ArrowHit",
          {
              // A dull, quickly falling thud...
              {.wave = W::Sine,
               .attack = 0.001f,
               .sustain = 0.02f,
               .decay = 0.14f,
               .punch = 0.6f,
               .frequency = 170,
               .slide = -3,
               .volume = 1},
              // ...with a muffled smack...
              {.wave = W::Noise,
               .attack = 0.001f,
               .sustain = 0.01f,
               .decay = 0.07f,
               .punch = 0.4f,
               .frequency = 12000,
               .lowPass = 1800,
               .lowPassSlide = -4,
               .volume = 0.7f},
              // ...and a slap on top.
              {.wave = W::Square,
               .attack = 0.001f,
               .sustain = 0.005f,
               .decay = 0.04f,
               .frequency = 520,
               .slide = -4,
               .dutyCycle = 0.25f,
               .lowPass = 2500,
               .volume = 0.3f},
          },
          0.9f,
          105};
}

// The quiver starts 0.012 after the impact and its times, delay included, add up to 0.336, against
// 0.099 for the thunk, so it is heard by itself for most of its length. It has no slide: the
// movement in its pitch comes from the vibrato around 290.
SoundRecipe ArrowWallHit() {
  return {"ArrowWallHit",
          {
              // Thunk into wood.
              {.wave = W::Square,
               .attack = 0.001f,
               .sustain = 0.008f,
               .decay = 0.09f,
               .punch = 0.5f,
               .frequency = 330,
               .slide = -2.5f,
               .dutyCycle = 0.35f,
               .lowPass = 1600,
               .volume = 0.7f},
              Click(1800, 0.035f, 0.55f),
              // The shaft quivering where it stuck.
              {.wave = W::Triangle,
               .delay = 0.012f,
               .attack = 0.004f,
               .sustain = 0.04f,
               .decay = 0.28f,
               .frequency = 290,
               .vibratoDepth = 0.8f,
               .vibratoRate = 26,
               .volume = 0.4f},
          },
          0.85f,
          106};
}

SoundRecipe CrateBreak() {
  SoundLayer splinter{.wave = W::Square,
                      .attack = 0.001f,
                      .sustain = 0.004f,
                      .decay = 0.05f,
                      .frequency = 240,
                      .slide = -3,
                      .dutyCycle = 0.4f,
                      .lowPass = 1400,
                      .volume = 0.5f};
  // The copies are taken before any delay is set, so each splinter gets its own. They start at
  // 0.03, 0.085 and 0.15, gaps of 0.055 and 0.065, and at pitches of 240, 300 and 200, so that
  // they sound like separate pieces and not a steady rattle.
  SoundLayer splinter2 = splinter, splinter3 = splinter;
  splinter.delay = 0.03f;
  splinter2.delay = 0.085f;
  splinter2.frequency = 300;
  splinter3.delay = 0.15f;
  splinter3.frequency = 200;
  splinter3.volume = 0.4f;
  return {"CrateBreak",
          {
              // Crunch of boards.
              {.wave = W::Noise,
               .attack = 0.002f,
               .sustain = 0.05f,
               .decay = 0.38f,
               .punch = 0.7f,
               .frequency = 7000,
               .lowPass = 2600,
               .lowPassSlide = -2,
               .resonance = 0.2f,
               .volume = 0.85f},
              {.wave = W::Sine,
               .attack = 0.001f,
               .sustain = 0.02f,
               .decay = 0.22f,
               .frequency = 95,
               .slide = -1.5f,
               .volume = 0.8f},
              splinter,
              splinter2,
              splinter3,
          },
          0.9f,
          107};
}

SoundRecipe GlassBreak() {
  return {"GlassBreak",
          {
              // The shatter: bright noise, hard at first.
              {.wave = W::Noise,
               .attack = 0.001f,
               .sustain = 0.03f,
               .decay = 0.45f,
               .punch = 0.9f,
               .frequency = 44100,
               .highPass = 3500,
               .volume = 0.55f},
              // The crack that starts it.
              {.wave = W::Saw,
               .attack = 0.001f,
               .sustain = 0.01f,
               .decay = 0.06f,
               .frequency = 1800,
               .slide = -3,
               .lowPass = 6000,
               .volume = 0.35f},
              // Shards landing.
              Ping(3520, 0.02f, 0.3f, 0.35f),
              Ping(4699, 0.07f, 0.25f, 0.3f),
              Ping(2960, 0.13f, 0.35f, 0.3f),
              Ping(5588, 0.2f, 0.22f, 0.25f),
              Ping(4186, 0.29f, 0.3f, 0.22f),
              Ping(3322, 0.38f, 0.28f, 0.18f),
          },
          0.85f,
          108};
}

// The second clank is the first one moved down: 960, 1391 and 2077 are each about 0.81 to 0.82 of
// 1180, 1712 and 2533. Scale all three by the same factor when retuning, or the links no longer
// sound like the same metal. The fourth partial has no lower twin.
SoundRecipe ChainBreak() {
  return {"ChainBreak",
          {
              // A metal clank: partials that are not harmonics of each other.
              Ping(1180, 0, 0.35f, 0.4f),
              Ping(1712, 0, 0.28f, 0.32f),
              Ping(2533, 0, 0.2f, 0.25f),
              Ping(3390, 0, 0.14f, 0.18f),
              Click(4000, 0.02f, 0.5f),
              {.wave = W::Square,
               .attack = 0.001f,
               .sustain = 0.005f,
               .decay = 0.08f,
               .frequency = 180,
               .slide = -2,
               .lowPass = 1200,
               .volume = 0.35f},
              // The loose links falling a moment later, a little lower.
              Ping(960, 0.11f, 0.3f, 0.3f),
              Ping(1391, 0.11f, 0.22f, 0.22f),
              Ping(2077, 0.11f, 0.16f, 0.16f),
          },
          0.9f,
          109};
}

SoundRecipe FrostCharacterBreak() {
  SoundLayer shimmer = Ping(4186, 0, 0.4f, 0.28f);
  shimmer.vibratoDepth = 0.1f;
  shimmer.vibratoRate = 9;
  // Copied after the vibrato is set, so all four notes shimmer alike; only pitch and delay differ.
  // The notes are C8, G7, E7 and C7, each starting 0.05 after the one before.
  SoundLayer g = shimmer, e = shimmer, c = shimmer;
  g.frequency = 3136;
  g.delay = 0.05f;
  e.frequency = 2637;
  e.delay = 0.1f;
  c.frequency = 2093;
  c.delay = 0.15f;
  return {"FrostCharacterBreak",
          {
              // Ice bursting: hiss over a crunch.
              {.wave = W::Noise,
               .attack = 0.001f,
               .sustain = 0.02f,
               .decay = 0.4f,
               .punch = 0.8f,
               .frequency = 44100,
               .highPass = 5000,
               .volume = 0.45f},
              {.wave = W::Noise,
               .attack = 0.001f,
               .sustain = 0.01f,
               .decay = 0.2f,
               .frequency = 5000,
               .lowPass = 2200,
               .highPass = 600,
               .volume = 0.5f},
              {.wave = W::Triangle,
               .attack = 0.001f,
               .sustain = 0.005f,
               .decay = 0.12f,
               .frequency = 1500,
               .slide = -3,
               .volume = 0.3f},
              // Crystals falling down a major chord.
              shimmer,
              g,
              e,
              c,
          },
          0.85f,
          110};
}

// The noise reaches the end of its attack and sustain at 0.062, so its full-strength part lies
// inside the first tenth and only the decay runs beyond it. Longer early stages would push the
// sweep out of the part that is heard.
SoundRecipe Woosh() {
  return {"Woosh",
          {
              // Air rushing past the bow: resonant noise sweeping up within the first tenth.
              {.wave = W::Noise,
               .attack = 0.012f,
               .sustain = 0.05f,
               .decay = 0.16f,
               .frequency = 44100,
               .lowPass = 600,
               .lowPassSlide = 5,
               .resonance = 0.6f,
               .highPass = 300,
               .volume = 0.9f},
              {.wave = W::Triangle,
               .attack = 0.002f,
               .sustain = 0.01f,
               .decay = 0.15f,
               .frequency = 165,
               .slide = -0.7f,
               .volume = 0.5f},
              Click(3000, 0.015f, 0.35f),
          },
          0.85f,
          111};
}

}  // namespace

// The order here is also the order of the sounds in the bank and in the JSON array. A new recipe
// function has no effect until it is listed.
std::vector<SoundRecipe> DefaultSoundRecipes() {
  return {Explosion(),    Release(),    Glass(),      ArrowShot(),  ArrowHit(),
          ArrowWallHit(), CrateBreak(), GlassBreak(), ChainBreak(), FrostCharacterBreak(),
          Woosh()};
}

namespace {
// 0.002f would otherwise be written as 0.0020000000949949026.
Json Shortest(const Json& value) {
  // fmt prints the fewest digits that still read back as the same float, and parsing them as a
  // double gives a value that JSON also writes briefly: 0.002f becomes "0.002" and then 0.002.
  // Strings and whole numbers pass through unchanged.
  if (value.is_number_float()) return std::stod(fmt::format("{}", value.get<float>()));
  return value;
}
}  // namespace

Json DefaultSoundBankJson() {
  const std::vector<FieldInfo> layerFields = DeclaredFieldsOf<SoundLayer>();
  const SoundLayer plain;
  // Written by the same function as the real layers, so equal floats give equal JSON values and
  // the comparison below can be exact.
  const Json defaults = WriteDeclaredFields(&plain, layerFields);
  Json sounds = Json::array();
  for (const SoundRecipe& recipe : DefaultSoundRecipes()) {
    Json layers = Json::array();
    for (const SoundLayer& layer : recipe.layers) {
      Json full = WriteDeclaredFields(&layer, layerFields);
      Json brief = Json::object();
      for (const FieldInfo& field : layerFields) {
        // The wave is written even when it is the default, so every layer in the file names its
        // waveform. Other omitted values can be recovered only from SoundLayer's defaults, so
        // changing a default changes what an existing file means. The comparison uses the full
        // values; shortening comes after it.
        if (field.name == "wave" || full[field.name] != defaults[field.name])
          brief[field.name] = Shortest(full[field.name]);
      }
      layers.push_back(std::move(brief));
    }
    sounds.push_back({{"name", recipe.name},
                      {"volume", Shortest(recipe.volume)},
                      {"seed", recipe.seed},
                      {"layers", layers}});
  }
  // The asset name is the same string under which RegisterAudioTypes() registers SoundBank.
  return {{"asset", "SoundBank"}, {"sounds", sounds}};
}

// Takes the recipes directly, without the JSON step, so the floats keep their exact values.
SoundBank DefaultSoundBank() {
  SoundBank bank;
  bank.sounds = DefaultSoundRecipes();
  return bank;
}

}  // namespace ql
