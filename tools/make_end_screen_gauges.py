#!/usr/bin/env python3
"""Writes the island gauges of the game scene's end screens (data/templates/ui/end_screen_gauges.json)
and the ring picture the gauges outline islands with (data/ui/ring.png):

- on a win, with the end screen, the island gauge of the level's group of five above the
  card, its bar filling to 100% (the card's own praise word is an Appreciation of the scene);
- on a loss, the circular island gauge with the level number above the card.

Canvas units are reference pixels of a 1080x1920 portrait screen. Output is deterministic."""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_ui_sprites  # noqa: E402  (its PNG writer)
from ui_nodes import node, rect  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
CIRCLE = "ui/circle.json"
RING = "ui/ring.json"
STAR = "ui/star.json"
ROUNDED = "ui/rounded.json"
END_SCREEN_DELAY = 1.0  # the end screen shows a second after the game is over


def image(colour, sprite=None, sliced=False):
    c = {"type": "UiImage", "color": colour, "hitTarget": False}
    if sprite:
        c["sprite"] = sprite
    if sliced:
        c["imageType"] = "Sliced"
    return c


def label(kind, text, size, colour, align="Center", fit=False):
    c = {"type": kind, "text": text, "fontSize": size, "align": align, "verticalAlign": "Middle",
         "color": colour, "hitTarget": False, "wrap": False}
    if fit:
        # Level numbers shrink to stay inside their round island up to level 1,000,000.
        c.update({"bestFit": True, "bestFitMin": 12, "bestFitMax": size})
    return c


def centre(size, pos=(0, 0)):
    return rect((0.5, 0.5), (0.5, 0.5), size, pos)


def canvas(name, order, children, node_id=None):
    return node(name, [{"type": "UiCanvas", "sortingOrder": order, "receivesInput": False},
                       {"type": "CanvasScaler", "referenceResolution": [1080, 1920],
                        "matchWidthOrHeight": 0.5}], children, node_id)


def island(index, slot_size=120):
    return node("Island%d" % index, [centre((slot_size, slot_size)), image("#7CC6F2", CIRCLE)], [
        node("Stroke", [centre((slot_size + 28, slot_size + 28)), image("#FFD34D", RING)], active=False),
        node("Done", [centre((64, 64), (40, 40)), image("#2FBF71", STAR)], active=False),
        node("Number", [rect((0, 0), (1, 1), (-28, -28)), label("TextLabel", "", 52, "#FFFFFF", fit=True)]),
    ], node_id="island_%d" % index)


def current_level(slot_size=150):
    return node("CurrentLevel", [centre((slot_size, slot_size)), image("#FF9F2E", CIRCLE)], [
        node("Stroke", [centre((slot_size + 30, slot_size + 30)), image("#FFFFFF", RING)]),
        node("Star", [centre((84, 84)), image("#FFFFFF", STAR)]),
    ], node_id="current_level")


def island_row(prefix, slot=120, spacing=46):
    ids = ["%s_%s" % (prefix, n) for n in ("current_level", "island_1", "island_2", "island_3", "island_4")]
    children = [current_level()] + [island(i, slot) for i in range(1, 5)]
    for child, new_id in zip(children, ids):
        child["id"] = new_id
    # The current level's slot of 150 and four islands, spacing apart.
    row = node("Row", [centre((150 + 4 * slot + 4 * spacing, 180)),
                       {"type": "HorizontalLayout", "spacing": spacing, "padding": [0, 0, 0, 0]}],
               children)
    return row, ["#" + i for i in ids[1:]], "#" + ids[0]


def backing():
    return node("Backing", [rect((0, 0), (1, 1)), image("#0B1A2AE0", ROUNDED, sliced=True)])


# Above the end screens' card (900 x 900 around the middle, 40 up), over the dimmed HUD.
GAUGE_POSITION = (0, 655)


def win_gauge():
    row, islands, current = island_row("win")
    row["components"][0]["anchoredPosition"] = [0, 40]
    bar = node("Bar", [centre((640, 40), (-60, -95)), image("#00000080", ROUNDED, sliced=True),
                       {"type": "UiScrollBar", "value": 0, "size": 0, "handleRect": "#win_fill"}], [
        node("Fill", [rect((0, 0), (0, 1)), image("#FFD34D", ROUNDED, sliced=True)], node_id="win_fill")],
        node_id="win_bar")
    percent = node("Percent", [centre((150, 70), (340, -95)), label("TextLabel", "0%", 50, "#FFFFFF")],
                   node_id="win_percent")
    return node("WinGauge", [rect((0.5, 0.5), (0.5, 0.5), (900, 340), GAUGE_POSITION),
                             {"type": "Gauge1Controller", "islands": islands, "currentLevel": current,
                              "progressBar": "#win_bar", "progressBarText": "#win_percent",
                              "denominator": 100}],
                [backing(), row, bar, percent], node_id="win_gauge", active=False)


def lose_gauge():
    row, islands, current = island_row("lose", slot=110, spacing=20)
    row["components"][0]["anchoredPosition"] = [-95, 0]
    ring = node("Ring", [centre((150, 150), (345, 0)),
                         {"type": "ProgressBar", "shape": "Circular", "value": 0, "trackColor": "#FFFFFF40",
                          "fillColor": "#FF6B5B", "ringThickness": 0.2}], [
        # A bright disc inside the ring, so the failed level's number reads at a glance.
        node("Disc", [centre((112, 112)), image("#FFFFFF", CIRCLE)]),
        node("Level", [rect((0, 0), (1, 1), (-50, -50)), label("TextLabel", "", 56, "#E5484D", fit=True)],
             node_id="lose_level")],
        node_id="lose_ring")
    return node("LoseGauge", [rect((0.5, 0.5), (0.5, 0.5), (900, 240), GAUGE_POSITION),
                              {"type": "Gauge2Controller", "islands": islands, "currentLevel": current,
                               "progressBar": "#lose_ring", "progressBarText": "#lose_level",
                               "denominator": 100}],
                [backing(), row, ring], node_id="lose_gauge", active=False)


def on_game_over(won, target, method, arguments):
    return {"mEventName": "OnGameOver", "payload": "true" if won else "false", "delay": END_SCREEN_DELAY,
            "target": target, "method": method, "arguments": arguments}


def feedback():
    # The gauge of the outcome shows with the end screen; a won level's bar then fills.
    bindings = [
        on_game_over(True, "#end_screen_feedback", "enableBatch", ["WinGauge"]),
        on_game_over(True, "#win_gauge", "SetNumerator", ["100"]),
        on_game_over(False, "#end_screen_feedback", "enableBatch", ["LoseGauge"]),
    ]
    components = [{"type": "EnableDisableBatch"}, {"type": "EventDelegateManager", "events": bindings}]
    end = canvas("EndScreenGauges", 35, [win_gauge(), lose_gauge()])
    return {"template": node("EndScreenFeedback", components, [end], node_id="end_screen_feedback")}


def ring(size, outer, inner):
    c = size / 2.0
    return lambda x, y: 1.0 if inner * inner <= (x - c) ** 2 + (y - c) ** 2 <= outer * outer else 0.0


def write_json(rel, obj):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(obj, f, indent=1, ensure_ascii=False)
        f.write("\n")


def main():
    make_ui_sprites.write_png(os.path.join(ROOT, "ui", "ring.png"), (128, 128), ring(128, 63, 52))
    write_json("ui/ring.json", {"asset": "Sprite", "image": "ui/ring.png"})
    write_json("templates/ui/end_screen_gauges.json", feedback())


if __name__ == "__main__":
    main()
