/*
 * Enters the game's component and data-asset types into the engine's TypeRegistry, each under a
 * text name, in one pass that ends with the debug types. Two calls do the work: RegisterComponent
 * for types that sit on scene objects and RegisterAsset for data types such as ZoningData. The C++
 * type is the template argument and the name is a separate literal, so the compiler does not tie
 * the two together. Each class brings its own field list through DeclareFields, so no fields are
 * listed here. The function keeps no state of its own and returns nothing.
 */
#include "game/register_game_types.h"

#include "game/debug/register_debug_types.h"
#include "game/enemies/bot.h"
#include "game/enemies/bot_anim.h"
#include "game/enemies/bot_bike.h"
#include "game/enemies/bot_gun.h"
#include "game/enemies/frozen_bot.h"
#include "game/enemies/hostage.h"
#include "game/enemies/hostage_chain.h"
#include "game/enemies/hostage_spawner.h"
#include "game/enemies/hostage_tracer.h"
#include "game/enemies/ninja_bot_props.h"
#include "game/enemies/puppet_follow.h"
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
#include "game/hero/appreciation.h"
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
#include "game/hero/drag_config.h"
#include "game/hero/explosive.h"
#include "game/hero/gauge1_controller.h"
#include "game/hero/gauge2_controller.h"
#include "game/hero/gauge_controller.h"
#include "game/hero/hero.h"
#include "game/hero/kill_text.h"
#include "game/hero/kill_text_head_shot.h"
#include "game/hero/new_arrow_ui_handler.h"
#include "game/hero/object_dragger_halvik.h"
#include "game/hero/perfect_text.h"
#include "game/hero/player_bow.h"
#include "game/hero/time_manager.h"
#include "game/progression/bump_rect.h"
#include "game/progression/enable_disable_batch.h"
#include "game/progression/haptik_controller.h"
#include "game/progression/instantiate_template.h"
#include "game/progression/move_and_scale.h"
#include "game/progression/move_up_and_fade.h"
#include "game/progression/nine_slice_bone_holder.h"
#include "game/progression/nine_slice_bone_scaler.h"
#include "game/progression/on_button_click_send_event.h"
#include "game/progression/on_collision_send_event.h"
#include "game/progression/on_enable_attach_events.h"
#include "game/progression/palette_editor.h"
#include "game/progression/particle_effect_manager.h"
#include "game/progression/particle_manager.h"
#include "game/progression/pulse.h"
#include "game/progression/random_color.h"
#include "game/progression/realtime_reflection1.h"
#include "game/progression/rotate.h"
#include "game/progression/rotate_sequence.h"
#include "game/progression/rotate_transform.h"
#include "game/progression/scale_and_fade.h"
#include "game/progression/scale_tween.h"
#include "game/progression/settings_handler.h"
#include "game/progression/simple_rotator.h"
#include "game/progression/skin_controller.h"
#include "game/progression/sound_manager.h"
#include "game/progression/volume_controller.h"
#include "game/progression/world_based_material.h"
#include "game/progression/zoning_icon.h"
#include "game/progression/zoning_progress_bar.h"
#include "game/progression/zoning_progress_step.h"
#include "game/progression/zoning_section.h"
#include "game/progression/zr_giant_prop.h"
#include "game/progression/zr_ground.h"
#include "game/progression/zr_medium_prop.h"
#include "game/progression/zr_obstacle.h"
#include "game/progression/zr_on_path_prop.h"
#include "game/progression/zr_slider_under_ground.h"
#include "game/progression/zr_under_ground.h"
#include "game/runtime/event_delegate_manager.h"
#include "game/runtime/event_manager.h"
#include "game/runtime/level_hud.h"
#include "game/runtime/session.h"
#include "game/tech/delay_action.h"
#include "game/tech/pool_generator.h"
#include "game/tech/pool_manager.h"
#include "game/tech/toast_manager.h"

namespace ql {

// A new type needs its header in the include list, because the template argument has to be a
// complete class, and one line here. Renaming a class leaves its registered name as it was, since
// the string is written out by hand; changing the string changes the name the type is known by.
void RegisterGameTypes() {
  // The bus declares no authored fields: its eventDictionary is filled while the game runs, by
  // StartListening.
  TypeRegistry::RegisterComponent<EventManager>("EventManager");
  // Only the events list is a declared field; eventDictionary is run-time state. EventBinding has
  // no line of its own because it is a plain struct, reached as the element type of that list and
  // described by its own DeclareFields.
  TypeRegistry::RegisterComponent<EventDelegateManager>("EventDelegateManager");
  TypeRegistry::RegisterComponent<LevelHud>("LevelHud");
  // Declared in event_manager.h beside the bus. It holds no reference to the bus and no state:
  // SendEvent goes through the static EventManager::TriggerEvent, so an emitter can sit on any
  // object.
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
  TypeRegistry::RegisterComponent<HostageTracer>("HostageTracer");
  TypeRegistry::RegisterComponent<PuppetFollow>("PuppetFollow");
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
  TypeRegistry::RegisterComponent<DragConfig>("DragConfig");
  TypeRegistry::RegisterComponent<ObjectDraggerHalvik>("ObjectDraggerHalvik");
  TypeRegistry::RegisterComponent<KillText>("KillText");
  TypeRegistry::RegisterComponent<KillTextHeadShot>("KillTextHeadShot");
  TypeRegistry::RegisterComponent<PerfectText>("PerfectText");
  TypeRegistry::RegisterComponent<Appreciation>("Appreciation");
  // The general gauge and the two numbered ones are three separate types under three names;
  // registering one does not cover the others.
  TypeRegistry::RegisterComponent<GaugeController>("GaugeController");
  TypeRegistry::RegisterComponent<Gauge1Controller>("Gauge1Controller");
  TypeRegistry::RegisterComponent<Gauge2Controller>("Gauge2Controller");
  TypeRegistry::RegisterComponent<CheckPoint>("CheckPoint");
  TypeRegistry::RegisterComponent<FinishLine>("FinishLine");
  TypeRegistry::RegisterComponent<UICheckPointController>("UICheckPointController");
  // This type and the next four, down to FrameRate, have no header named after them in the include
  // list, so look for them by class name rather than by file name.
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
  // For types inside nested namespaces the registered name is only the last part:
  // KestrelPackages::Tech::PoolManager becomes "PoolManager". A type of the same short name from
  // another namespace would need a different string.
  TypeRegistry::RegisterComponent<KestrelPackages::Tech::PoolManager>("PoolManager");
  TypeRegistry::RegisterComponent<KestrelPackages::Tech::Delay>("Delay");
  TypeRegistry::RegisterComponent<KestrelPackages::Tech::DelayAction>("DelayAction");
  TypeRegistry::RegisterComponent<KestrelPackages::Tech::PoolGenerator>("PoolGenerator");
  TypeRegistry::RegisterComponent<KestrelPackages::Tech::PoolObject>("PoolObject");
  TypeRegistry::RegisterComponent<KestrelPackages::Tech::UI::Toast>("Toast");
  // A data asset among components: the order follows the feature, not the kind of call, so check
  // which of the two calls a line uses before copying it.
  TypeRegistry::RegisterAsset<KestrelPackages::Tech::UI::ToastData>("ToastData");
  // Rotate, RotateSequence, RotateTransform and SimpleRotator are four different types with
  // similar names. Swapping two of the strings would still compile, so compare both halves of the
  // line when editing.
  TypeRegistry::RegisterComponent<Rotate>("Rotate");
  TypeRegistry::RegisterComponent<RotateSequence>("RotateSequence");
  TypeRegistry::RegisterComponent<RotateTransform>("RotateTransform");
  TypeRegistry::RegisterComponent<SimpleRotator>("SimpleRotator");
  TypeRegistry::RegisterComponent<Pulse>("Pulse");
  TypeRegistry::RegisterComponent<ScaleTween>("ScaleTween");
  TypeRegistry::RegisterComponent<MoveUpAndFade>("MoveUpAndFade");
  TypeRegistry::RegisterComponent<RealtimeReflection1>("RealtimeReflection1");
  TypeRegistry::RegisterComponent<NineSliceBoneHolder>("NineSliceBoneHolder");
  TypeRegistry::RegisterComponent<NineSliceBoneScaler>("NineSliceBoneScaler");
  TypeRegistry::RegisterComponent<OnCollisionSendEvent>("OnCollisionSendEvent");
  TypeRegistry::RegisterComponent<OnButtonClickSendEvent>("OnButtonClickSendEvent");
  TypeRegistry::RegisterComponent<EnableDisableBatch>("EnableDisableBatch");
  TypeRegistry::RegisterComponent<BumpRect>("BumpRect");
  TypeRegistry::RegisterComponent<ScaleAndFade>("ScaleAndFade");
  TypeRegistry::RegisterComponent<MoveAndScale>("MoveAndScale");
  TypeRegistry::RegisterComponent<OnEnableAttachEvents>("OnEnableAttachEvents");
  TypeRegistry::RegisterComponent<InstantiateTemplate>("InstantiateTemplate");
  TypeRegistry::RegisterComponent<PaletteEditor>("PaletteEditor");
  // The base is registered as a type in its own right, though its Initialize is empty and picks no
  // list. Its header arrives through the zr_ headers. The kinds below pass their field lists on to
  // it with Inherit, so a field added to its DeclareFields reaches them as well.
  TypeRegistry::RegisterComponent<ZoningReplacer>("ZoningReplacer");
  // This kind sets m_IsAtSeaLevel to true before it calls ReplaceFrom, and ZR_MediumProp sets it
  // to false, so for these two an authored value is overwritten.
  TypeRegistry::RegisterComponent<ZR_GiantProp>("ZR_GiantProp");
  TypeRegistry::RegisterComponent<ZR_MediumProp>("ZR_MediumProp");
  // This kind, ZR_Obstacle and ZR_SliderUnderGround leave m_IsAtSeaLevel alone in Initialize, so
  // the authored value stands, or false when none is given.
  TypeRegistry::RegisterComponent<ZR_OnPathProp>("ZR_OnPathProp");
  TypeRegistry::RegisterComponent<ZR_Obstacle>("ZR_Obstacle");
  TypeRegistry::RegisterComponent<ZR_SliderUnderGround>("ZR_SliderUnderGround");
  // Ground and underground pieces take two steps in a fixed order: ReplaceFrom makes the copy,
  // then FitNineSlice gives that copy the placeholder's size.
  TypeRegistry::RegisterComponent<ZR_Ground>("ZR_Ground");
  TypeRegistry::RegisterComponent<ZR_UnderGround>("ZR_UnderGround");
  TypeRegistry::RegisterComponent<ZoningSection>("ZoningSection");
  TypeRegistry::RegisterComponent<WorldBasedMaterial>("WorldBasedMaterial");
  // The bar's m_Steps is not a declared field: Awake clears it, and its elements are
  // ZoningProgressStep components like the one its step template carries.
  TypeRegistry::RegisterComponent<ZoningProgressBar>("ZoningProgressBar");
  // Active drives the two images with opposite flags: Active(true, false) sets the raised one to
  // scale 1 and the flat one to 0, and Active(false, false) the reverse. Running tweens are killed
  // first, otherwise an endless pulse from an earlier call would go on changing the scale.
  TypeRegistry::RegisterComponent<ZoningProgressStep>("ZoningProgressStep");
  // Both ends of the bar use this one type. SetZoningSprite changes only m_Icon, leaves the
  // background as it is, and does nothing when m_Icon is unset.
  TypeRegistry::RegisterComponent<ZoningIcon>("ZoningIcon");
  TypeRegistry::RegisterComponent<SkinController>("SkinController");
  TypeRegistry::RegisterComponent<RandomColor>("RandomColor");
  TypeRegistry::RegisterAsset<PaletteObject>("PaletteObject");
  // The replacers hold this asset in m_ZoningData, which is not among their declared fields, so it
  // has to be set at run time before a kind's Initialize reads its prop list.
  TypeRegistry::RegisterAsset<ZoningData>("ZoningData");
  TypeRegistry::RegisterAsset<BotRepo>("BotRepo");
  TypeRegistry::RegisterAsset<SectionVariant>("SectionVariant");
  TypeRegistry::RegisterAsset<LevelObjectV2>("LevelObjectV2");
  TypeRegistry::RegisterAsset<LevelObjectV2List>("LevelObjectV2List");
  // Called in every run, with no look at DevelopmentMode. Registering makes the debug types known
  // by name but shows nothing by itself: DevelopmentMode::IsOn is a separate test, true only while
  // the world holds that service.
  RegisterDebugTypes();
}

}  // namespace ql
