/*
 * Builds adverts and small dialogs out of interface objects and hands them out through a presenter
 * callback. The cross-promotion strip and the banner call done at once and stay on screen, while
 * the other kinds hold done back until their close button is clicked. Strips are found again by
 * object name, which is all that the presenter and the hider share besides the world. Both
 * callbacks keep a reference to that world, so it must outlive them.
 */
#include "app/advert_panels.h"

#include <cmath>
#include <memory>

#include "engine/core/world.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_dropdown.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "game/flow/cohort_selector.h"

namespace ql {
namespace {

using Kind = SimulatedPublisher::AdKind;

// Counts down, then lets the close button close the panel.
class AdvertCountdown : public Component {
 public:
  float remaining = 0;
  Ref<TextLabel> label;
  Ref<UiButton> close;
  void Update() override {
    // Unscaled time keeps the count running while game time is slowed or stopped. The clamp makes
    // the end exactly zero.
    remaining = std::max(0.0f, remaining - GetWorld().Time().UnscaledDeltaTime());
    if (TextLabel* l = label.Get()) {
      // Rounded up, so 2.1 seconds left reads 3 and a running count never shows 0.
      l->SetText(remaining > 0
                     ? "Closes in " + std::to_string(static_cast<int>(std::ceil(remaining)))
                     : "Tap to close");
    }
    // Written on every update, so a value set elsewhere lasts only until the next one.
    if (UiButton* b = close.Get()) b->interactable = remaining <= 0;
  }
};

// The size is added to the span between the anchors: with equal anchors it is the whole size, and
// with the default of zero the rectangle fills its anchored share of the parent.
SceneObject& Rect(World& world, SceneObject& parent, const char* name, Vec2 anchorMin,
                  Vec2 anchorMax, Vec2 size = Vec2(0), Vec2 position = Vec2(0)) {
  SceneObject& o = world.CreateObject(name, &parent);
  UiRect& r = o.AddComponent<UiRect>();
  r.SetAnchors(anchorMin, anchorMax);
  r.sizeDelta = size;
  r.anchoredPosition = position;
  return o;
}

TextLabel& Label(World& world, SceneObject& parent, const char* name, const std::string& text,
                 float size, Vec2 anchorMin, Vec2 anchorMax) {
  TextLabel& label = Rect(world, parent, name, anchorMin, anchorMax).AddComponent<TextLabel>();
  label.SetText(text);
  label.fontSize = size;
  label.align = TextAlign::Center;
  label.verticalAlign = TextVerticalAlign::Middle;
  return label;
}

// The root survives scene loads, so it stays until it is destroyed explicitly. Callers pass 900
// for the banner, 950 for the strip and 1000 for panels, which puts a panel above both.
SceneObject& Canvas(World& world, const char* name, int order) {
  SceneObject& root = world.CreateObject(name);
  world.KeepAcrossLoads(root);  // an advert may outlive the scene that asked for it
  root.AddComponent<UiCanvas>().sortingOrder = order;
  root.AddComponent<CanvasScaler>();
  return root;
}

const char* TitleOf(Kind kind) {
  switch (kind) {
    case Kind::Interstitial:
      return "Advert";
    case Kind::RewardedVideo:
      return "Rewarded video";
    case Kind::CrossPromo:
      return "More games";
    case Kind::PrivacySettings:
      return "Privacy settings";
    case Kind::CohortMenu:
      return "Cohorts";
    case Kind::Banner:
      return "Banner";
  }
  // Without a default case the compiler can warn when a new kind has no title.
  return "";
}

// The cohort menu's choice: the game's cohort dropdown, which forces the chosen cohort.
void AddCohortChoice(World& world, SceneObject& card) {
  // Fits between the close button, which ends at 0.22 of the card's height, and the countdown
  // line, which starts at 0.45.
  SceneObject& choice = Rect(world, card, "Cohort", {0.12f, 0.26f}, {0.88f, 0.44f});
  choice.AddComponent<UiImage>().color = {0.85f, 0.87f, 0.92f, 1};
  UiDropdown& dropdown = choice.AddComponent<UiDropdown>();
  TextLabel& caption = Label(world, choice, "Caption", "", 44, {0, 0}, {1, 1});
  caption.color = {0.1f, 0.1f, 0.12f, 1};
  dropdown.captionLabel = &caption;
  choice.AddComponent<CohortSelector>().dropdown = &dropdown;
}

// The hider destroys whatever carries this name, so no other object may use it.
constexpr const char* kCrossPromoName = "CrossPromoStrip";

// Three made-up games, each a coloured tile with its name, in the strip the end screen keeps
// free at the bottom of the screen.
void ShowCrossPromoStrip(World& world) {
  SceneObject& root = Canvas(world, kCrossPromoName, 950);
  // Just above the band kept for the banner, so the banner never covers a tile.
  constexpr float kStripHeight = 210;
  // The position is that of the strip's middle: 150 + 15 + 105 = 270, so it spans 165 to 375.
  SceneObject& strip = Rect(world, root, "Strip", {0.5f, 0}, {0.5f, 0}, {900, kStripHeight},
                            {0, kBannerBandHeight + 15 + kStripHeight / 2});
  struct Tile {
    const char* name;
    Color colour;
  };
  const Tile tiles[] = {{"Block Rush", {0.95f, 0.45f, 0.3f, 1}},
                        {"Sky Hopper", {0.3f, 0.65f, 0.95f, 1}},
                        {"Gem Drop", {0.6f, 0.4f, 0.9f, 1}}};
  for (int i = 0; i < 3; ++i) {
    // Centres fall at -300, 0 and 300; tiles 270 wide leave gaps of 30 and cover 870 of the
    // strip's 900.
    const float x = (static_cast<float>(i) - 1) * 300;
    SceneObject& tile = Rect(world, strip, "Tile", {0.5f, 0.5f}, {0.5f, 0.5f}, {270, 200}, {x, 0});
    // The icon covers 10 to 140 below the tile's top, ending where the name's lowest 30 percent
    // (60 of 200) begins.
    Rect(world, tile, "Icon", {0.5f, 1}, {0.5f, 1}, {130, 130}, {0, -75})
        .AddComponent<UiImage>()
        .color = tiles[i].colour;
    TextLabel& name = Label(world, tile, "Name", tiles[i].name, 34, {0, 0}, {1, 0.3f});
    name.color = {1, 1, 1, 0.9f};
  }
}

}  // namespace

// Loops because each cross-promotion request builds another strip; with none present it does
// nothing.
std::function<void()> MakeCrossPromoHider(World& world) {
  return [&world] {
    // Found objects are live: a destroyed one is no longer found.
    while (SceneObject* strip = world.FindByName(kCrossPromoName)) world.Destroy(*strip);
  };
}

SimulatedPublisher::Presenter MakeAdvertPanels(World& world) {
  return [&world](Kind kind, std::function<void()> done) {
    if (kind == Kind::CrossPromo) {
      ShowCrossPromoStrip(world);
      if (done) done();
      return;
    }
    if (kind == Kind::Banner) {
      SceneObject& root = Canvas(world, "Banner", 900);
      // Spans 0 to 120 from the bottom edge, inside the 150 kept for it.
      SceneObject& strip = Rect(world, root, "Strip", {0, 0}, {1, 0}, {0, 120}, {0, 60});
      strip.AddComponent<UiImage>().color = {0.1f, 0.12f, 0.16f, 0.9f};
      Label(world, strip, "Text", "Banner advert", 40, {0, 0}, {1, 1});
      if (done) done();
      return;
    }
    const bool dialog = kind == Kind::PrivacySettings || kind == Kind::CohortMenu;
    SceneObject& root = Canvas(world, "AdvertPanel", 1000);
    SceneObject& backdrop = Rect(world, root, "Backdrop", {0, 0}, {1, 1});
    backdrop.AddComponent<UiImage>().color =
        dialog ? Color{0, 0, 0, 0.6f} : Color{0.06f, 0.08f, 0.12f, 0.96f};
    SceneObject& card = dialog ? Rect(world, backdrop, "Card", {0.1f, 0.35f}, {0.9f, 0.65f})
                               : Rect(world, backdrop, "Card", {0.05f, 0.1f}, {0.95f, 0.9f});
    card.AddComponent<UiImage>().color =
        dialog ? Color{0.96f, 0.96f, 0.98f, 1} : Color{0.15f, 0.45f, 0.75f, 1};
    TextLabel& title = Label(world, card, "Title", TitleOf(kind), 72, {0, 0.7f}, {1, 0.95f});
    title.color = dialog ? Color{0.1f, 0.1f, 0.12f, 1} : Color{1, 1, 1, 1};
    TextLabel& status = Label(world, card, "Countdown", "", 44, {0, 0.45f}, {1, 0.65f});
    status.color = title.color;
    if (kind == Kind::CohortMenu) AddCohortChoice(world, card);
    SceneObject& closeObject = Rect(world, card, "Close", {0.3f, 0.08f}, {0.7f, 0.22f});
    closeObject.AddComponent<UiImage>().color = {0.95f, 0.55f, 0.15f, 1};
    UiButton& close = closeObject.AddComponent<UiButton>();
    Label(world, closeObject, "Text", kAdvertCloseLabel, 48, {0, 0}, {1, 1});
    AdvertCountdown& countdown = root.AddComponent<AdvertCountdown>();
    // Dialogs start at zero, so the first update already enables their close button.
    countdown.remaining = dialog ? 0 : kind == Kind::RewardedVideo ? 5 : 3;
    countdown.label = &status;
    countdown.close = &close;
    Ref<SceneObject> panel(&root);
    // Copies of the click handler share this one callback instead of each copying it.
    auto finish = std::make_shared<std::function<void()>>(std::move(done));
    close.onClick.Add([&world, panel, finish] {
      // A second click finds the panel gone or marked destroyed, so done runs at most once.
      if (SceneObject* p = panel.Get(); p && !p->IsDestroyed()) {
        world.Destroy(*p);
        if (*finish) (*finish)();
      }
    });
  };
}

}  // namespace ql
