/*
 * Runs checkpoints, their doors and the finish line inside the flow scene and checks what the
 * player sees and when the hero may go on. A test opens the scene for a cohort, adds checkpoints
 * built in code, calls the targeting and arrival methods itself in place of the hero, and steps
 * the clock past each delay. Reaching a checkpoint plays a 2 s title; then cohort and adverts
 * decide between the panel, an interstitial followed by the panel, and leaving straight away.
 * Leaving takes the checkpoint out of the controller's activeTargets, the shared list that several
 * tests watch.
 */
#include "engine/core/log.h"
#include "tests/flow/flow_scene.h"

namespace ql {
namespace {

using test::FlowScene;

// Checkpoints built in code: entry and exit doors, a camp fire with its two effects.
struct CheckpointScene : FlowScene {
  struct Parts {
    CheckPoint* checkpoint;
    Door* entry;
    Door* exit;
    SceneObject* fire;
  };
  int reached = 0;
  // The event is static and outlives the fixture, while the callback captures this; TearDown
  // therefore has to take it off again.
  CallbackKey reachedKey;

  void Start(const std::string& cohort, bool ads = true) {
    Open(cohort, ads);
    Play(3);
    reachedKey = CheckPoint::OnCheckPointReached.Add([this](CheckPoint*) { ++reached; });
  }
  void TearDown() override {
    CheckPoint::OnCheckPointReached.Remove(reachedKey);
    FlowScene::TearDown();
  }
  Parts AddCheckPoint(const char* name, float z) {
    SceneObject& root = world->CreateObject(name);
    root.GetTransform().SetPosition({0, 0, z});
    // The root stays inactive while the parts are wired, so that no component starts with its
    // doors or fire still unset.
    root.SetActive(false);
    Parts parts{};
    parts.entry = &MakeDoor(*world, root, "EntryDoor", -60);
    parts.exit = &MakeDoor(*world, root, "ExitDoor", 50);
    SceneObject& campFire = world->CreateObject("CampFire", &root);
    CampFire& fire = campFire.AddComponent<CampFire>();
    SceneObject& fx = world->CreateObject("Fire", &campFire);
    fx.SetActive(false);
    fire.m_FireFx = &fx.AddComponent<ParticleSystem>();
    parts.fire = &fx;
    CheckPoint& cp = root.AddComponent<CheckPoint>();
    cp.m_EntryDoor = parts.entry;
    cp.m_ExitDoor = parts.exit;
    cp.m_Fire = &fire;
    root.SetActive(true);
    controller->activeTargets.emplace_back(static_cast<ITarget*>(&cp));
    parts.checkpoint = &cp;
    return parts;
  }
  bool Targets(const CheckPoint* cp) const {
    for (const Ref<ITarget>& t : controller->activeTargets)
      if (t.Get() == cp) return true;
    return false;
  }
  static bool Turned(const Ref<SceneObject>& leaf, float yaw) {
    const Quat q = leaf->GetTransform().LocalRotation();
    // A quaternion and its negative are the same rotation, hence the absolute value. The dot
    // product is the cosine of half the angle between them, so 0.99999 lets through about half a
    // degree.
    return std::abs(glm::dot(q, EulerToQuat({0, yaw, 0}))) > 0.99999f;
  }
  // A leaf in mid-swing is neither open nor shut, so a test has to name the one it means.
  static bool IsOpen(const Door& door) {
    return Turned(door.m_LeftDoor, -90) && Turned(door.m_RightDoor, 90);
  }
  static bool IsShut(const Door& door) {
    return Turned(door.m_LeftDoor, 0) && Turned(door.m_RightDoor, 0);
  }
};

TEST_F(CheckpointScene, ReachingNotifiesOnceHoweverOftenTheHeroReportsIt) {
  Start("");
  Parts a = AddCheckPoint("A", 0);
  EXPECT_FALSE(a.checkpoint->IsActive());
  for (int i = 0; i < 4; ++i) a.checkpoint->WhileMinDistanceReached();
  EXPECT_EQ(reached, 1);
  EXPECT_TRUE(a.checkpoint->IsActive());
  EXPECT_TRUE(a.fire->ActiveInHierarchy()) << "the camp fire is lit";
  EXPECT_EQ(checkpointUi->CurrentCheckPoint(), a.checkpoint);
}

TEST_F(CheckpointScene, TargetingOpensTheEntryDoorInTwoSeconds) {
  Start("");
  Parts a = AddCheckPoint("A", 0);
  a.checkpoint->OnTargeted();
  RunSeconds(0.5f);
  a.checkpoint->OnTargeted();  // targeted again: the swing goes on undisturbed
  RunSeconds(0.5f);
  EXPECT_FALSE(IsOpen(*a.entry));
  // This ends 2.05 s after the first targeting. Had the second one started the swing afresh, only
  // 1.55 s of its 2 s would have passed and the door would not be open.
  RunSeconds(1.05f);
  EXPECT_TRUE(IsOpen(*a.entry));
  EXPECT_TRUE(IsShut(*a.exit));
}

TEST_F(CheckpointScene, LeavingAOpensOnlyAsExitDoor) {
  Start("CheckpointRVV2");
  Parts a = AddCheckPoint("A", 0);
  Parts b = AddCheckPoint("B", 300);
  a.checkpoint->WhileMinDistanceReached();
  RunSeconds(3.1f);  // title, then the panel fades in
  checkpointUi->ExitCheckPoint();
  RunSeconds(2.1f);
  EXPECT_TRUE(IsOpen(*a.exit));
  // Leaving concerns the current checkpoint alone: B's door stays shut though the exit call names
  // no checkpoint.
  EXPECT_TRUE(IsShut(*b.exit));
  EXPECT_FALSE(Targets(a.checkpoint)) << "the controller lets the hero run on";
  EXPECT_TRUE(Targets(b.checkpoint));
}

TEST_F(CheckpointScene, TitlePlaysForTwoSecondsBeforeTheFollowUp) {
  Start("CheckpointRVV2");
  EXPECT_EQ(title->GetTransform().LocalScale(), Vec3(0, 1, 1));
  EXPECT_EQ(panel->alpha, 0);
  EXPECT_FALSE(panel->interactable);
  EXPECT_FALSE(panel->blocksInput);
  AddCheckPoint("A", 0).checkpoint->WhileMinDistanceReached();
  // The checks fall at 0.45, 1.15, 1.7 and 2.05 s: the title has grown to full width, is held, has
  // shrunk to nothing, and only then does the panel open.
  RunSeconds(0.45f);
  EXPECT_NEAR(title->GetTransform().LocalScale().x, 1, 1e-3);
  RunSeconds(0.7f);
  EXPECT_NEAR(title->GetTransform().LocalScale().x, 1, 1e-3) << "held for 0.8 s";
  RunSeconds(0.55f);
  EXPECT_NEAR(title->GetTransform().LocalScale().x, 0, 1e-3);
  EXPECT_FALSE(panel->interactable) << "the follow-up waits for the end at 2 s";
  RunSeconds(0.35f);
  EXPECT_TRUE(panel->interactable);
}

TEST_F(CheckpointScene, RewardedCohortShowsThePanelWithoutAnAdvertAndWaitsForItsButton) {
  Start("CheckpointRVV2");
  Parts a = AddCheckPoint("A", 0);
  a.checkpoint->WhileMinDistanceReached();
  RunSeconds(3.1f);
  EXPECT_EQ(publisher->interstitials, 0);
  EXPECT_NEAR(panel->alpha, 1, 1e-3);
  EXPECT_TRUE(panel->interactable);
  EXPECT_TRUE(panel->blocksInput);
  RunSeconds(20);
  EXPECT_TRUE(Targets(a.checkpoint)) << "the hero waits at the checkpoint";
  // The button finds the method by its name as text, so renaming ExitCheckPoint breaks it without
  // a compile error.
  ASSERT_TRUE(checkpointUi->Object().SendCall("ExitCheckPoint"))
      << "as the panel's button calls it";
  RunSeconds(1.05f);
  EXPECT_NEAR(panel->alpha, 0, 1e-3);
  EXPECT_FALSE(panel->interactable);
  EXPECT_FALSE(Targets(a.checkpoint));
}

TEST_F(CheckpointScene, HidingThePanelAtACheckpointOffersTheWayBackUntilItIsLeft) {
  Start("CheckpointRVV2");
  EXPECT_FALSE(returnButton->ActiveSelf());
  checkpointUi->Hide();
  EXPECT_FALSE(returnButton->ActiveSelf()) << "no checkpoint to return to";
  Parts a = AddCheckPoint("A", 0);
  a.checkpoint->WhileMinDistanceReached();
  RunSeconds(3.1f);
  ASSERT_TRUE(checkpointUi->Object().SendCall("Hide"));
  RunSeconds(0.5f);
  ASSERT_TRUE(checkpointUi->Object().SendCall("Show")) << "brought back in the middle of the fade";
  EXPECT_FALSE(returnButton->ActiveSelf());
  // Half of the 1 s fade out was left when Show came. After 1.05 s both fades would have run out,
  // so a fade out still alive would have pulled alpha down.
  RunSeconds(1.05f);
  EXPECT_NEAR(panel->alpha, 1, 1e-3) << "the fade out does not win over the fade in";
  EXPECT_TRUE(panel->interactable);
  checkpointUi->Hide();
  EXPECT_TRUE(returnButton->ActiveSelf());
  EXPECT_TRUE(Targets(a.checkpoint)) << "hiding does not leave";
  checkpointUi->ExitCheckPoint();
  EXPECT_FALSE(returnButton->ActiveSelf());
  EXPECT_FALSE(Targets(a.checkpoint));
}

TEST_F(CheckpointScene, OtherCohortsShowAnInterstitialAndThePanelOnlyWhenItCloses) {
  Start("");
  publisher->holdInterstitials = true;
  AddCheckPoint("A", 0).checkpoint->WhileMinDistanceReached();
  RunSeconds(1.9f);
  EXPECT_EQ(publisher->interstitials, 0) << "after the title";
  RunSeconds(0.2f);
  EXPECT_EQ(publisher->interstitials, 1);
  RunSeconds(3);
  EXPECT_FALSE(panel->interactable) << "the advert is still open";
  // Plays the part of the player closing the advert: the test's publisher has kept the callback
  // since the interstitial opened.
  publisher->heldInterstitial();
  RunSeconds(1.05f);
  EXPECT_TRUE(panel->interactable);
  EXPECT_NEAR(panel->alpha, 1, 1e-3);
}

TEST_F(CheckpointScene, WithoutAnAdvertTheCheckpointIsLeftTwoSecondsAfterItIsReached) {
  Start("", /*ads=*/false);
  Parts a = AddCheckPoint("A", 0);
  a.checkpoint->WhileMinDistanceReached();
  // With no advert to show and no rewarded cohort there is nothing to wait for, so the exit comes
  // with the end of the 2 s title.
  RunSeconds(1.9f);
  EXPECT_TRUE(Targets(a.checkpoint));
  RunSeconds(0.2f);
  EXPECT_FALSE(Targets(a.checkpoint));
  EXPECT_EQ(publisher->interstitials, 0);
  EXPECT_FALSE(panel->interactable);
}

TEST_F(CheckpointScene, DoorsWithoutBothLeavesStayAsTheyAre) {
  Start("");
  SceneObject& o = world->CreateObject("Door");
  Door& door = o.AddComponent<Door>();
  SceneObject& left = world->CreateObject("LeftDoor", &o);
  door.m_LeftDoor = &left;
  door.Open();
  RunSeconds(2.1f);
  // The quaternion constructor takes w first, so this is the identity: one leaf alone is not
  // turned.
  EXPECT_EQ(left.GetTransform().LocalRotation(), Quat(1, 0, 0, 0));
}

TEST_F(CheckpointScene, FinishLineOpensShowsItsPortalAndStopsBeingTargetable) {
  Start("");
  EXPECT_FALSE(portal->Object().ActiveSelf()) << "hidden until targeted";
  EXPECT_TRUE(finish->IsTargetable());
  EXPECT_EQ(finish->VisibilityCheckPosition(), Vec3(0, 15, 460));
  EXPECT_EQ(finish->finishLinePosition, Vec3(0, 15, 460));
  finish->OnTargeted();
  EXPECT_FALSE(finish->IsTargetable());
  EXPECT_TRUE(portal->Object().ActiveSelf());
  EXPECT_TRUE(portal->IsPlaying());
  RunSeconds(2.05f);
  EXPECT_TRUE(IsOpen(*finish->m_Door.Get()));
}

TEST_F(CheckpointScene, LossPlaysNoConfettiButStillUnsubscribesAndAWinBurstsAtTheFinish) {
  Start("");
  EXPECT_EQ(controller->OnGameCompleted.Count(), 1u);
  controller->GameComplete(false);
  EXPECT_EQ(Confetti(), 0);
  EXPECT_EQ(controller->OnGameCompleted.Count(), 0u);
  controller->GameComplete(true);
  EXPECT_EQ(Confetti(), 0) << "an unsubscribed finish line is not notified";

  // The reload makes a new finish line that subscribes again; the step lets it start before the
  // game is completed.
  world->LoadSceneNow(1);
  world->Step(0.01f);
  controller->GameComplete(true);
  ASSERT_EQ(Confetti(), 1);
  for (const ParticleSystem* p : world->FindAll<ParticleSystem>()) {
    if (p->Preset() == ParticlePreset::Confetti) {
      EXPECT_EQ(p->GetTransform().Position(), finish->finishLinePosition);
    }
  }
  EXPECT_EQ(controller->OnGameCompleted.Count(), 0u);
}

TEST_F(CheckpointScene, AfterAReloadWithoutCompletionOnlyTheNewFinishLineIsNotified) {
  Start("");
  world->LoadSceneNow(1);  // a killed hostage or a skip: no completion
  world->Step(0.01f);
  world->LoadSceneNow(1);
  world->Step(0.01f);
  // Three finish lines have existed by now, one from Start and two from the reloads, yet only one
  // subscription is left.
  EXPECT_EQ(controller->OnGameCompleted.Count(), 1u) << "finish lines of gone scenes left";
  controller->GameComplete(true);
  EXPECT_EQ(Confetti(), 1);
}

}  // namespace
}  // namespace ql
