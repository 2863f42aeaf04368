// The built-in player for automated runs (--autoplay). It plays as a person would: it looks
// at the screen (the main camera and the targets on it) and touches it, through the same
// finger notifications a touch screen sends; it never calls into the game. It taps to start,
// and whenever the bow is ready it aims at the head or body of the target the hero faces, or
// at the chain of a tied hostage, never at a hostage's body. Skill (0..1) sets how long it
// takes to react and how far its taps stray from where it meant (a stray it cannot check);
// the seed fixes every random choice, so a headless run with the same options repeats
// exactly. Its taps are delivered in the frame whose picture it looked at, so what it found
// under the finger is what the bow finds there.
//
// Each finished level is reported once (level number, result, game time, shots, hits, kills
// by death type); with a trace open every shot is recorded (screen point, world point aimed
// at, what lies under the finger).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/input/input_service.h"

namespace ql {

class Bow;
class Collider;
class Hostage;
class GameController;
class SceneObject;

struct AutoPlayerSettings {
  float skill = 1;  // 0 = slow and sloppy, 1 = quick and exact
  std::uint64_t seed = 1;
};

struct AutoPlayLevelReport {
  int level = 0;
  bool won = false;
  double gameTime = 0;  // seconds of game time from the scene load to the end
  int shots = 0;
  int hits = 0;
  std::map<std::string, int> killsByDeathType;
};

// "level 3: won in 41.20 s, 9 shots, 7 hits, kills HEAD_SHOT 4 LOW_HEALTH 1"
std::string FormatLevelReport(const AutoPlayLevelReport& report);

class AutoPlayer : public WorldService {
 public:
  AutoPlayer(World& world, InputService& input, AutoPlayerSettings settings = {});
  ~AutoPlayer() override;
  AutoPlayer(const AutoPlayer&) = delete;
  AutoPlayer& operator=(const AutoPlayer&) = delete;

  // Called once for every level that ends.
  std::function<void(const AutoPlayLevelReport&)> onLevelEnded;
  int LevelsEnded() const { return levelsEnded_; }
  const AutoPlayLevelReport& LastReport() const { return report_; }

 private:
  struct Aim {
    Vec2 screen{0};
    Vec3 world{0};
    std::string part;           // "head", "body" or "chain"
    std::string target;         // the target's object name
    std::string under;          // what lies under the finger
    const void* key = nullptr;  // the object aimed at, to notice a new target
  };

  // Runs as the frame's input is delivered: what it taps reaches the bow in this frame.
  void LookAndTap(World& world);
  void OnSceneLoaded(int index);
  void OnGameCompleted(bool success);
  void TapToStart();
  // Taps a checkpoint's or an end screen's button that leads on, once it has faded in, or
  // the close button of an advert the window shows once its countdown allows it.
  bool PressButtonThatLeadsOn();
  void PlayFrame(Bow& bow);
  // Taps the button of a special-event offer that is on screen; true when it did.
  bool TakeOffer();
  // The aim for the target the hero faces (or the nearest bot on screen), if any is safe.
  bool ChooseAim(const Bow& bow, Aim& aim);
  bool AimAtBot(const Bow& bow, const SceneObject& bot, Aim& aim);
  bool AimAtChain(const Bow& bow, const SceneObject& hostage, Aim& aim);
  // Projects a world point to the screen and checks that the shot meant there would not meet a
  // hostage's body within clearance of the arrow's line; fliesOn: the target does not stop the
  // arrow (a chain), so its way beyond must be clear too.
  bool Sight(const Bow& bow, const SceneObject& target, const Vec3& point, Aim& aim,
             float clearance, bool fliesOn = false);
  // Whether an arrow from `from` to `to` would pass within margin of a hostage's body.
  bool LineOfFireMeetsHostage(const Vec3& from, const Vec3& to, float margin);
  void Tap(Vec2 point);
  float ReactionTime();

  World& world_;
  InputService& input_;
  AutoPlayerSettings settings_;
  Random random_;
  CallbackKey sceneKey_;
  CallbackKey inputKey_;
  Ref<GameController> controller_;
  CallbackKey completedKey_;
  std::int64_t nextContact_ = 9000;

  // Per game scene
  bool inGame_ = false;
  bool started_ = false;
  bool ended_ = false;
  bool hooked_ = false;
  double sceneStart_ = 0;      // unscaled
  double sceneGameStart_ = 0;  // game time
  double nextActionAt_ = 0;    // unscaled time before which it does nothing
  double nextButtonLook_ = 0;  // unscaled; a player reads the screen, not every frame
  Ref<Bow> bow_;
  // The special-event pop-ups of this scene (shown when an offer is made).
  std::vector<Ref<SceneObject>> offers_;
  double nextOfferTapAt_ = 0;
  const void* lastTarget_ = nullptr;
  // The hostages of this scene and the colliders of their bodies (found on first use).
  struct KnownHostage {
    Ref<Hostage> hostage;
    std::vector<Ref<Collider>> body;
  };
  std::vector<KnownHostage> hostages_;
  AutoPlayLevelReport report_;
  int levelsEnded_ = 0;
};

}  // namespace ql
