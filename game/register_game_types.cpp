#include "game/register_game_types.h"

#include "game/enemies/bot.h"
#include "game/enemies/bot_anim.h"
#include "game/enemies/bot_bike.h"
#include "game/enemies/bot_gun.h"
#include "game/enemies/frozen_bot.h"
#include "game/enemies/hostage.h"
#include "game/enemies/hostage_chain.h"
#include "game/enemies/hostage_spawner.h"
#include "game/enemies/ninja_bot_props.h"
#include "game/flow/camera_follow.h"
#include "game/flow/check_point.h"
#include "game/flow/cohort_selector.h"
#include "game/flow/finish_line.h"
#include "game/flow/game_controller.h"
#include "game/flow/hyper_link_opener.h"
#include "game/flow/level_generator.h"
#include "game/flow/level_labels.h"
#include "game/flow/level_progress_bar.h"
#include "game/flow/move_on_path.h"
#include "game/flow/screen_controller.h"
#include "game/flow/splash_fade.h"
#include "game/flow/spline_builder.h"
#include "game/flow/startup_components.h"
#include "game/flow/success_view.h"
#include "game/flow/ui_check_point_controller.h"
#include "game/flow/water.h"
#include "game/hero/archer.h"
#include "game/hero/arrow.h"
#include "game/hero/arrow_manager.h"
#include "game/hero/arrow_type_config.h"
#include "game/hero/balancing_prop.h"
#include "game/hero/bow.h"
#include "game/hero/bow_char.h"
#include "game/hero/camp_fire.h"
#include "game/hero/crate.h"
#include "game/hero/destructible.h"
#include "game/hero/door.h"
#include "game/hero/explosive.h"
#include "game/hero/hero.h"
#include "game/hero/new_arrow_ui_handler.h"
#include "game/hero/player_bow.h"
#include "game/hero/time_manager.h"
#include "game/progression/haptik_controller.h"
#include "game/progression/particle_effect_manager.h"
#include "game/progression/particle_manager.h"
#include "game/progression/settings_handler.h"
#include "game/progression/sound_manager.h"
#include "game/progression/volume_controller.h"
#include "game/runtime/event_delegate_manager.h"
#include "game/runtime/event_manager.h"
#include "game/runtime/session.h"
#include "game/tech/delay_action.h"
#include "game/tech/pool_generator.h"
#include "game/tech/pool_manager.h"
#include "game/tech/toast_manager.h"

namespace ql {

void RegisterGameTypes() {
  TypeRegistry::RegisterComponent<EventManager>("EventManager");
  TypeRegistry::RegisterComponent<EventDelegateManager>("EventDelegateManager");
  TypeRegistry::RegisterComponent<EventEmitter>("EventEmitter");
  TypeRegistry::RegisterComponent<Session>("Session");
  TypeRegistry::RegisterComponent<HalvikSession>("HalvikSession");
  TypeRegistry::RegisterComponent<GameController>("GameController");
  TypeRegistry::RegisterComponent<Water>("Water");
  TypeRegistry::RegisterComponent<Hero>("Hero");
  TypeRegistry::RegisterComponent<Bow>("Bow");
  TypeRegistry::RegisterComponent<BowChar>("BowChar");
  TypeRegistry::RegisterComponent<Archer>("Archer");
  TypeRegistry::RegisterComponent<PlayerBow>("PlayerBow");
  TypeRegistry::RegisterComponent<Bot>("Bot");
  TypeRegistry::RegisterComponent<BotBike>("BotBike");
  TypeRegistry::RegisterComponent<BotGun>("BotGun");
  TypeRegistry::RegisterComponent<BotAnim>("BotAnim");
  TypeRegistry::RegisterComponent<FrozenBot>("FrozenBot");
  TypeRegistry::RegisterComponent<Hostage>("Hostage");
  TypeRegistry::RegisterComponent<HostageChain>("HostageChain");
  TypeRegistry::RegisterComponent<HostageSpawner>("HostageSpawner");
  TypeRegistry::RegisterComponent<NinjaBotProps>("NinjaBotProps");
  TypeRegistry::RegisterComponent<Arrow>("Arrow");
  TypeRegistry::RegisterComponent<ArrowManager>("ArrowManager");
  TypeRegistry::RegisterComponent<TimeManager>("TimeManager");
  TypeRegistry::RegisterComponent<NewArrowUIHandler>("NewArrowUIHandler");
  TypeRegistry::RegisterComponent<ArrowTypeConfig>("ArrowTypeConfig");
  TypeRegistry::RegisterComponent<Crate>("Crate");
  TypeRegistry::RegisterComponent<Destructible>("Destructible");
  TypeRegistry::RegisterComponent<Explosive>("Explosive");
  TypeRegistry::RegisterComponent<BalancingProp>("BalancingProp");
  TypeRegistry::RegisterComponent<CheckPoint>("CheckPoint");
  TypeRegistry::RegisterComponent<FinishLine>("FinishLine");
  TypeRegistry::RegisterComponent<UICheckPointController>("UICheckPointController");
  TypeRegistry::RegisterComponent<GameSDKInitialize>("GameSDKInitialize");
  TypeRegistry::RegisterComponent<KestrelInit>("KestrelInit");
  TypeRegistry::RegisterComponent<KestrelSettingsHandler>("KestrelSettingsHandler");
  TypeRegistry::RegisterComponent<GDPRBtn>("GDPRBtn");
  TypeRegistry::RegisterComponent<FrameRate>("FrameRate");
  TypeRegistry::RegisterComponent<LevelGenerator>("LevelGenerator");
  TypeRegistry::RegisterComponent<SplashFade>("SplashFade");
  TypeRegistry::RegisterComponent<CohortSelector>("CohortSelector");
  TypeRegistry::RegisterComponent<HyperLinkOpener>("HyperLinkOpener");
  TypeRegistry::RegisterComponent<MoveOnPath>("MoveOnPath");
  TypeRegistry::RegisterComponent<CameraTargetFollow>("CameraTargetFollow");
  TypeRegistry::RegisterComponent<CameraShaker>("CameraShaker");
  TypeRegistry::RegisterComponent<LevelProgressBar>("LevelProgressBar");
  TypeRegistry::RegisterComponent<ScreenController>("ScreenController");
  TypeRegistry::RegisterComponent<SuccessView>("SuccessView");
  TypeRegistry::RegisterComponent<CurrentLevelNumber>("CurrentLevelNumber");
  TypeRegistry::RegisterComponent<CurrentLevelNumberWithText>("CurrentLevelNumberWithText");
  TypeRegistry::RegisterComponent<LastLevelNumber>("LastLevelNumber");
  TypeRegistry::RegisterComponent<NextLevelNumber>("NextLevelNumber");
  TypeRegistry::RegisterComponent<Door>("Door");
  TypeRegistry::RegisterComponent<CampFire>("CampFire");
  TypeRegistry::RegisterComponent<PathDebugger>("PathDebugger");
  TypeRegistry::RegisterComponent<SoundManager>("SoundManager");
  TypeRegistry::RegisterComponent<ParticleManager>("ParticleManager");
  TypeRegistry::RegisterComponent<ParticleEffectManager>("ParticleEffectManager");
  TypeRegistry::RegisterComponent<SettingsHandler>("SettingsHandler");
  TypeRegistry::RegisterComponent<VolumeController>("VolumeController");
  TypeRegistry::RegisterComponent<HaptikController>("HaptikController");
  TypeRegistry::RegisterComponent<KestrelPackages::Tech::PoolManager>("PoolManager");
  TypeRegistry::RegisterComponent<KestrelPackages::Tech::Delay>("Delay");
  TypeRegistry::RegisterComponent<KestrelPackages::Tech::DelayAction>("DelayAction");
  TypeRegistry::RegisterComponent<KestrelPackages::Tech::PoolGenerator>("PoolGenerator");
  TypeRegistry::RegisterComponent<KestrelPackages::Tech::PoolObject>("PoolObject");
  TypeRegistry::RegisterComponent<KestrelPackages::Tech::UI::Toast>("Toast");
  TypeRegistry::RegisterAsset<KestrelPackages::Tech::UI::ToastData>("ToastData");
  TypeRegistry::RegisterAsset<BotRepo>("BotRepo");
  TypeRegistry::RegisterAsset<SectionVariant>("SectionVariant");
  TypeRegistry::RegisterAsset<LevelObjectV2>("LevelObjectV2");
  TypeRegistry::RegisterAsset<LevelObjectV2List>("LevelObjectV2List");
}

}  // namespace ql
