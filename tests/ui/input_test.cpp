/*
 * Feeds pointer, key, text and wheel input to the UI system and checks which element is hit and
 * what its widgets report. Most tests lay out a few elements by hand, send events at points
 * computed from that layout, call DispatchEvents and then compare the values their listeners
 * collected. Points are in screen pixels with y pointing up, so a larger y is higher on the
 * screen. Silent setters are checked by the listeners staying quiet.
 */
#include <gmock/gmock.h>

#include "engine/core/log.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_dropdown.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_text_field.h"
#include "engine/ui/ui_toggle.h"
#include "tests/ui/ui_fixture.h"

namespace ql::test {
namespace {

// Screen 1080x1920 at scale 1 (canvas units are pixels).
class HitTest : public UiTest {
 protected:
  SceneObject* back = nullptr;
  SceneObject* ghost = nullptr;
  SceneObject* popup = nullptr;
  int ghostClicks = 0, backClicks = 0;

  void SetUp() override {
    UiTest::SetUp();
    // The higher canvas is made first: drawing order comes from the sorting order.
    SceneObject& top = Canvas("Top", 5);
    SceneObject& bottom = Canvas("Bottom", 0);
    // Covers the left half, x 0 to 540, so the point (600, 960) used below lies outside it.
    back = &Image(bottom, "Back", {0, 0}, {0.5f, 1});
    back->AddComponent<UiButton>().onClick.Add([this] { ++backClicks; });
    // Made after Back and covering the whole screen, so it would catch every press meant for Back
    // if its group blocked input.
    SceneObject& passThrough = Image(bottom, "PassThrough", {0, 0}, {1, 1});
    passThrough.AddComponent<FadeGroup>().blocksInput = false;
    // Spans x 500 to 700, wholly under the pop-up, which spans 340 to 740. A press at x 600
    // therefore meets the pop-up first and the ghost behind it.
    ghost = &Image(passThrough, "Ghost", {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 200}, {60, 0});
    ghost->AddComponent<UiButton>().onClick.Add([this] { ++ghostClicks; });
    Image(bottom, "Hidden", {0.5f, 0.5f}, {1, 1}).SetActive(false);
    // An invisible pop-up over the centre still blocks.
    popup = &Image(top, "Popup", {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 400});
    popup->AddComponent<FadeGroup>().alpha = 0;
  }
};

TEST_F(HitTest, GroupsThatBlockAndGroupsThatDoNot) {
  struct Case {
    Vec2 point;
    const char* expected;  // null: nothing, the pointer reaches the game
  };
  const Case cases[] = {
      {{100, 960}, "Back"},    // the non-blocking full-screen group lets the pointer through
      {{600, 960}, "Popup"},   // alpha 0, blocking, on the higher canvas
      {{900, 1800}, nullptr},  // only an inactive image and a non-blocking group here
      {{900, 200}, nullptr},
  };
  for (const Case& c : cases) {
    SceneObject* hit = ui.ElementAt(c.point);
    // Both sides turn null into the word "nothing", so a miss can be compared and printed like a
    // name.
    EXPECT_EQ(hit ? hit->Name() : std::string("nothing"), c.expected ? c.expected : "nothing")
        << c.point.x << "," << c.point.y;
    EXPECT_EQ(ui.IsOverInterface(c.point), c.expected != nullptr) << c.point.x << "," << c.point.y;
  }
  // Once the pop-up stops blocking, the centre reaches the game (the ghost button sits in a
  // non-blocking group).
  popup->Get<FadeGroup>()->blocksInput = false;
  EXPECT_EQ(ui.ElementAt({600, 960}), nullptr);
  EXPECT_FALSE(ui.IsOverInterface({600, 960}));
}

TEST_F(HitTest, ClicksGoOnlyToWhatThePointerHits) {
  // The first tap lands on the invisible pop-up, which takes it away from the ghost; the second
  // lands on Back, clear of the pop-up.
  Tap({600, 960});
  Tap({100, 960});
  EXPECT_EQ(ghostClicks, 0);
  EXPECT_EQ(backClicks, 1);
  // A press that leaves the button before release is no click.
  ui.PointerDown(1, {100, 960});
  // Back ends at x 540, so the release at 800 is outside it.
  ui.PointerMove(1, {800, 960});
  ui.PointerUp(1, {800, 960});
  ui.DispatchEvents();
  EXPECT_EQ(backClicks, 1);
  // A non-interactable group turns the button off but still takes the press.
  back->AddComponent<FadeGroup>().interactable = false;
  Tap({100, 960});
  EXPECT_EQ(backClicks, 1);
  EXPECT_TRUE(ui.IsOverInterface({100, 960}));
}

TEST_F(UiTest, RotatedAndScaledElementsAreHitWhereTheyAreDrawn) {
  SceneObject& canvas = Canvas("Canvas", 0, 1, CanvasScaleMode::ConstantPixelSize);
  SceneObject& bar = Image(canvas, "Bar", {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 40});
  bar.GetTransform().SetLocalEulerAngles({0, 0, 90});  // now 40 wide and 400 tall
  // After the turn the bar covers x 520 to 560 and y 760 to 1160. This point would miss the
  // unrotated bar, and the next one would hit it.
  EXPECT_EQ(ui.ElementAt({540, 960 + 150}), &bar);
  EXPECT_EQ(ui.ElementAt({540 + 150, 960}), nullptr);
  // A zero scale cannot be inverted to bring the pointer into the element's own space, so this has
  // to come out as a plain miss.
  bar.GetTransform().SetLocalScale({0, 0, 1});  // scaled to nothing: nothing to hit
  EXPECT_EQ(ui.ElementAt({540, 960}), nullptr);
}

TEST_F(UiTest, TogglesSetWithoutNotifyingCallNoListener) {
  SceneObject& canvas = Canvas("Canvas", 0, 1, CanvasScaleMode::ConstantPixelSize);
  SceneObject& box = Image(canvas, "Toggle", {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100});
  auto& toggle = box.AddComponent<UiToggle>();
  SceneObject& mark = Image(box, "Check", {0, 0}, {1, 1});
  toggle.checkmark = mark.Get<UiImage>();
  std::vector<bool> heard;
  toggle.onValueChanged.Add([&](bool v) { heard.push_back(v); });

  toggle.SetIsOnWithoutNotify(false);
  // The tint of the check mark is read after a layout pass, with no click or notification in
  // between.
  ui.Layout();
  EXPECT_FALSE(toggle.IsOn());
  EXPECT_EQ(mark.Get<UiImage>()->widgetTint.a, 0.0f) << "the check mark follows a silent change";
  EXPECT_TRUE(heard.empty());
  toggle.SetIsOn(false);  // no change, no notification
  EXPECT_TRUE(heard.empty());
  // A tap flips the toggle from off to on, and the call after it is a real change back, so both
  // are heard.
  Tap({540, 960});
  EXPECT_THAT(heard, ::testing::ElementsAre(true));
  toggle.SetIsOn(false);
  EXPECT_THAT(heard, ::testing::ElementsAre(true, false));
}

TEST_F(UiTest, DropdownsSetWithoutNotifyingAndPickFromTheirList) {
  SceneObject& canvas = Canvas("Canvas", 0, 1, CanvasScaleMode::ConstantPixelSize);
  SceneObject& object = Image(canvas, "Dropdown", {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 100});
  auto& dropdown = object.AddComponent<UiDropdown>();
  SceneObject& caption = Rect(object, "Caption", {0, 0}, {1, 1});
  dropdown.captionLabel = &caption.AddComponent<TextLabel>();
  dropdown.SetOptions({"NoCohort", "Control", "CounterABv1point6", "CheckpointRVV2"});
  std::vector<int> heard;
  dropdown.onValueChanged.Add([&](int v) { heard.push_back(v); });

  dropdown.SetValueWithoutNotify(2);
  ui.Layout();
  EXPECT_EQ(dropdown.Value(), 2);
  EXPECT_EQ(caption.Get<TextLabel>()->Text(), "CounterABv1point6");
  EXPECT_TRUE(heard.empty());
  // With four options the last index is 3, which is where 99 ends up.
  dropdown.SetValueWithoutNotify(99);  // clamped, still silent
  EXPECT_EQ(dropdown.Value(), 3);
  EXPECT_TRUE(heard.empty());

  // Open the list (rows of the dropdown's height below it) and pick the second row.
  Tap({540, 960});
  ASSERT_TRUE(dropdown.IsOpen());
  EXPECT_TRUE(ui.IsOverInterface({10, 10})) << "an open list covers the screen";
  // The dropdown is centred at y 960 and 100 high, so its bottom is at 910. The first row reaches
  // down to 810 and the second to 710, which puts the second row's middle at 760.
  Tap({540, 960 - 50 - 100 - 50});
  EXPECT_FALSE(dropdown.IsOpen());
  EXPECT_THAT(heard, ::testing::ElementsAre(1));
  // A press outside an open list closes it and selects nothing.
  Tap({540, 960});
  // The list is still open from the tap before, so this press is used up by closing it; the
  // listener still has just the one entry.
  Tap({10, 1900});
  EXPECT_FALSE(dropdown.IsOpen());
  EXPECT_THAT(heard, ::testing::ElementsAre(1));
}

// One input, the content type that filters it and the text that should remain. A limit of 0 means
// no limit, as the longer results with it show.
struct FieldCase {
  TextContent type;
  int limit;
  const char* typed;
  const char* expected;
};

// Joins the UI fixture with gtest's parameter support, so the test body runs once for each case
// below.
class FieldContent : public UiTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(FieldContent, RejectsTextItsContentTypeDoesNotAllow) {
  const FieldCase c = GetParam();
  SceneObject& canvas = Canvas("Canvas");
  auto& field =
      Image(canvas, "Field", {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 100}).AddComponent<UiTextField>();
  field.contentType = c.type;
  field.characterLimit = c.limit;
  // Text set from code and typed text pass the same filter.
  field.SetText(c.typed);
  EXPECT_EQ(field.Text(), c.expected) << "set: " << c.typed;
  // Clearing first keeps the typed text from being added to what was set, and the focus is needed
  // because a field without it ignores typing.
  field.SetText("");
  field.Focus();
  ui.TextInput(c.typed);
  ui.DispatchEvents();
  EXPECT_EQ(field.Text(), c.expected) << "typed: " << c.typed;
}

// Characters that do not fit are dropped one at a time and the rest is kept: in "-5-2" the second
// minus goes and "-52" remains. Line breaks, tabs and bytes that are not valid UTF-8 are dropped
// as well. The limit counts characters, not bytes, so three of them keep both Chinese characters
// and the space. The literal with \xfe is split so that the b is not read as part of the hex
// escape.
INSTANTIATE_TEST_SUITE_P(ContentTypes, FieldContent,
                         ::testing::Values(FieldCase{TextContent::Integer, 0, "12a3", "123"},
                                           FieldCase{TextContent::Integer, 0, "-5-2", "-52"},
                                           FieldCase{TextContent::Integer, 0, "--7", "-7"},
                                           FieldCase{TextContent::Integer, 0, "3.5", "35"},
                                           FieldCase{TextContent::Decimal, 0, "3.1.4", "3.14"},
                                           FieldCase{TextContent::Decimal, 0, "-0.5x", "-0.5"},
                                           FieldCase{TextContent::Decimal, 0, "1e5", "15"},
                                           FieldCase{TextContent::Any, 0, "ab\ncd\t!", "abcd!"},
                                           FieldCase{TextContent::Any, 0,
                                                     "a\xff\xfe"
                                                     "b",
                                                     "ab"},
                                           FieldCase{TextContent::Any, 3, "关卡 12", "关卡 "},
                                           FieldCase{TextContent::Integer, 2, "12345", "12"}));

TEST_F(UiTest, TextFieldEditsAtTheCaretAndReportsTheEndOfAnEdit) {
  SceneObject& canvas = Canvas("Canvas", 0, 1, CanvasScaleMode::ConstantPixelSize);
  auto& field =
      Image(canvas, "Field", {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 100}).AddComponent<UiTextField>();
  field.contentType = TextContent::Integer;
  std::vector<std::string> changes, ends;
  field.onValueChanged.Add([&](const std::string& t) { changes.push_back(t); });
  field.onEndEdit.Add([&](const std::string& t) { ends.push_back(t); });
  std::vector<bool> keyboard;
  // The hook is told when text entry begins and ends: true for the tap that focuses the field,
  // false for Enter.
  ui.textInputHook = [&](bool on) { keyboard.push_back(on); };

  Tap({540, 960});
  ASSERT_TRUE(field.IsFocused());
  ui.TextInput("-42");
  ui.Key(UiKey::Home);
  ui.TextInput("7");  // nothing goes before the sign
  ui.Key(UiKey::End);
  ui.Key(UiKey::Backspace);
  ui.Key(UiKey::Enter);
  ui.TextInput("9");  // no longer focused
  // All the input since the tap is handled in the order it was sent. The rejected "7" and the late
  // "9" leave no entry in the changes, and "-42" typed in one go counts as one change.
  ui.DispatchEvents();
  EXPECT_EQ(field.Text(), "-4");
  EXPECT_THAT(changes, ::testing::ElementsAre("-42", "-4"));
  EXPECT_THAT(ends, ::testing::ElementsAre("-4"));
  EXPECT_THAT(keyboard, ::testing::ElementsAre(true, false));
  // A press elsewhere also ends an edit.
  Tap({540, 960});
  Tap({10, 10});
  // The end of an edit is reported even though the text did not change this time.
  EXPECT_THAT(ends, ::testing::ElementsAre("-4", "-4"));
}

TEST_F(UiTest, SliderFollowsThePointerInWholeNumbers) {
  SceneObject& canvas = Canvas("Canvas", 0, 1, CanvasScaleMode::ConstantPixelSize);
  // Centred at x 540 and 1000 wide, so the track runs from 40 to 1040 and 100 pixels in is 10% of
  // 150, which is 15.
  SceneObject& object = Image(canvas, "Slider", {0.5f, 0.5f}, {0.5f, 0.5f}, {1000, 50});
  auto& slider = object.AddComponent<UiSlider>();
  slider.minValue = 0;
  slider.maxValue = 150;
  slider.wholeNumbers = true;
  SceneObject& fill = Rect(object, "Fill", {0, 0}, {1, 1});
  slider.fillRect = fill.Get<UiRect>();
  std::vector<float> heard;
  slider.onValueChanged.Add([&](float v) { heard.push_back(v); });
  ui.PointerDown(1, {40 + 100, 960});  // 10% along
  ui.PointerMove(1, {40 + 333, 960});  // 33.3%: 49.95 rounds to 50
  ui.PointerMove(1, {2000, 960});      // past the end: the maximum
  ui.PointerUp(1, {2000, 960});
  ui.DispatchEvents();
  // The release at the same place as the last move adds no fourth value.
  EXPECT_THAT(heard, ::testing::ElementsAre(15, 50, 150));
  slider.SetValueWithoutNotify(75);
  ui.Layout();
  // Half of the range moves the fill's right anchor to 0.5, and the silent setter leaves the
  // listener's list at three.
  EXPECT_FLOAT_EQ(fill.Get<UiRect>()->anchorMax.x, 0.5f);
  EXPECT_EQ(heard.size(), 3u);
}

TEST_F(UiTest, ScrollViewTakesOverADragThatStartsOnAButton) {
  SceneObject& canvas = Canvas("Canvas", 0, 1, CanvasScaleMode::ConstantPixelSize);
  SceneObject& viewport = Image(canvas, "View", {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 400});
  auto& view = viewport.AddComponent<ScrollView>();
  // Without inertia the content stops where the pointer lets go, so the positions below are exact.
  view.inertia = false;
  // The content hangs from the top of the viewport at y 1160. It is 1000 high in a view of 400,
  // which leaves 600 units to scroll.
  SceneObject& content = Rect(viewport, "Content", {0, 1}, {1, 1}, {0, 1000}, {0, 0}, {0.5f, 1});
  view.content = content.Get<UiRect>();
  SceneObject& item = Image(content, "Item", {0, 1}, {1, 1}, {0, 100}, {0, -50});
  int clicks = 0;
  item.AddComponent<UiButton>().onClick.Add([&] { ++clicks; });
  ui.Layout();
  EXPECT_FLOAT_EQ(view.VerticalPosition(), 1);

  // Press on the item and drag up by 150: the content moves, the item is not clicked.
  ui.PointerDown(1, {540, 1110});
  // The scrolled distance counts from the press, not from where the drag was recognised: 50 + 100
  // gives the full 150.
  ui.PointerMove(1, {540, 1160});
  ui.PointerMove(1, {540, 1260});
  ui.PointerUp(1, {540, 1260});
  ui.DispatchEvents();
  EXPECT_EQ(clicks, 0);
  EXPECT_NEAR(content.Get<UiRect>()->AnchoredPosition().y, 150, 1e-3f);
  // Dragging far past the end stops with the content's bottom at the viewport's bottom.
  ui.PointerDown(1, {540, 900});
  ui.PointerMove(1, {540, 3000});
  ui.PointerUp(1, {540, 3000});
  ui.DispatchEvents();
  EXPECT_NEAR(content.Get<UiRect>()->AnchoredPosition().y, 600, 1e-3f);
  // Position 1 is the top of the content and 0 the bottom.
  EXPECT_NEAR(view.VerticalPosition(), 0, 1e-5f);
  // Two wheel notches up bring it back 120 units; children outside the viewport are clipped.
  ui.Wheel({540, 960}, 2);
  ui.DispatchEvents();
  EXPECT_NEAR(content.Get<UiRect>()->AnchoredPosition().y, 480, 1e-3f);
  // The item's top is now at 1160 + 480 = 1640, so this point is the item's very centre. Only the
  // clipping keeps it from being hit.
  EXPECT_EQ(ui.ElementAt({540, 1590}), nullptr) << "content above the viewport is not hit";
  // A tap without a drag still clicks.
  view.SetVerticalPosition(1);
  Tap({540, 1110});
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, RichTextLinkUnderAPoint) {
  SceneObject& canvas = Canvas("Canvas", 0, 1, CanvasScaleMode::ConstantPixelSize);
  SceneObject& object = Rect(canvas, "Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {500, 400});
  auto& label = object.AddComponent<RichTextLabel>();
  label.fontSize = 50;
  label.text =
      "<color=#ff0000>Read</color> the <link=\"https://example.org/terms\">terms and privacy "
      "rules</link> <b>now</b>";
  ui.Layout();
  ASSERT_EQ(label.Links().size(), 1u);
  EXPECT_EQ(label.Links()[0].id, "https://example.org/terms");
  EXPECT_EQ(label.Links()[0].text, "terms and privacy rules");
  EXPECT_EQ(label.PlainText(), "Read the terms and privacy rules now");

  const TextLayoutResult& layout = label.Layout();
  const auto rect = object.Get<UiRect>()->LocalRect();
  // Turns a glyph's place in the layout into a screen point. Layout tops count down from the upper
  // edge while local y points up, hence the subtraction; the 5 and 20 units move the point from
  // the glyph's corner into its body.
  auto screenOf = [&](const LaidGlyph& g) {
    return Vec2(
        object.GetTransform().TransformPoint(Vec3(rect[0].x + g.x + 5, rect[1].y - g.top - 20, 0)));
  };
  int linkLines = 0;
  float lastTop = -1;
  for (const LaidGlyph& g : layout.glyphs) {
    // Glyphs outside the link are checked too: they carry -1, and the lookup must return the same.
    const int expected = g.link;
    EXPECT_EQ(label.FindLinkAt(screenOf(g)), expected)
        << "glyph " << static_cast<char>(g.codepoint);
    // A new line is counted when a link glyph has a different top from the last one, so a link
    // that wraps once gives 2.
    if (g.link >= 0 && g.top != lastTop) ++linkLines, lastTop = g.top;
  }
  EXPECT_GE(linkLines, 2) << "the link wraps, and both of its lines are found";
  EXPECT_FALSE(layout.glyphs.front().color == Color{}) << "the colour tag colours the first word";
  // The label covers x 290 to 790 and y 760 to 1160, so the screen's corner is far outside it.
  EXPECT_EQ(label.FindLinkAt({0, 0}), -1);
}

TEST_F(UiTest, MalformedMarkupIsShownAsWritten) {
  SceneObject& canvas = Canvas("Canvas");
  auto& label = Rect(canvas, "Label", {0, 0}, {1, 1}).AddComponent<RichTextLabel>();
  label.text = "a <wat> <color=nope>b</color> <size=oops>c <link=x>d";
  // Unknown tags and tags with bad values stay in the text. The closing colour tag vanishes even
  // though its opening tag was refused, and the link is accepted without quotes.
  EXPECT_EQ(label.PlainText(), "a <wat> <color=nope>b <size=oops>c d");
  ASSERT_EQ(label.Links().size(), 1u);
  EXPECT_EQ(label.Links()[0].text, "d") << "an unclosed link ends with the text";
}

// Records the operations sent to its object.
struct CallProbe : Component {
  std::vector<std::string> received;
  // Returning false tells the sender that the operation is unknown here, which is how "Jump" leads
  // to a warning. Of the arguments only the first is recorded.
  bool ReceiveCall(std::string_view operation, const std::vector<std::string>& args) override {
    if (operation != "Show" && operation != "Close") return false;
    received.push_back(std::string(operation) + (args.empty() ? "" : " " + args.front()));
    // The object survives until the end of the frame, so the probe can still receive the next call
    // and be read by the test.
    if (operation == "Close") GetWorld().Destroy(Object());
    return true;
  }
};

TEST_F(HitTest, AClickSendsTheAuthoredCallsInOrderAndReportsTheOnesNobodyKnows) {
  SceneObject& target = world.CreateObject("Panel");
  CallProbe& probe = target.AddComponent<CallProbe>();
  UiButton& button = *back->Get<UiButton>();
  // The list mixes good calls with an unknown operation and a missing target, to show that a
  // failed call does not stop those after it. The Show after Close reaches an object already
  // marked for destruction.
  button.calls = {{&target, "Show", {"fast"}},
                  {&target, "Jump", {}},
                  {nullptr, "Show", {}},
                  {&target, "Close", {}},
                  {&target, "Show", {}}};
  LogCapture log;
  Tap({100, 960});
  EXPECT_EQ(backClicks, 1) << "the listeners run first";
  EXPECT_THAT(probe.received, ::testing::ElementsAre("Show fast", "Close", "Show"))
      << "a target destroyed by a call lives on to the end of the frame";
  EXPECT_EQ(log.Count(LogLevel::Warning, "knows the operation \"Jump\""), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "without a target"), 1);
}

}  // namespace
}  // namespace ql::test
