#!/usr/bin/env python3
"""Writes the development build's debug menu: the canvas with its open button and panel
(data/templates/ui/debug_menu.json), the panel's widget templates
(data/templates/ui/debug/*.json) and the list of them the panel builds from
(data/templates/ui/debug/scroll_contents.json). Output is deterministic.

Canvas units are reference pixels of a 1080x1920 portrait screen."""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ui_nodes import node, rect  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")

PANEL = "#1B2230"
HEADER = "#2C3A52"
CONTENT = "#121824"
ACCENT = "#3C7BD9"
FIELD = "#F2F4F8"
TEXT = "#FFFFFF"
DIM = "#AEB7C7"
TITLE = "#FFD34D"
ROUNDED = "ui/rounded.json"
CIRCLE = "ui/circle.json"


def image(colour, sprite=None, hit=True):
    c = {"type": "UiImage", "color": colour}
    if sprite:
        c["sprite"] = sprite
        c["imageType"] = "Sliced"
    if not hit:
        c["hitTarget"] = False
    return c


def label(text, size, colour=TEXT, align="Left", valign="Middle", wrap=False):
    return {"type": "TextLabel", "text": text, "fontSize": size, "align": align,
            "verticalAlign": valign, "color": colour, "hitTarget": False, "wrap": wrap}


def text_node(name, node_id, text, size, amin, amax, colour=TEXT, align="Left", wrap=False,
              size_delta=(0, 0), pos=(0, 0)):
    return node(name, [rect(amin, amax, size_delta, pos), label(text, size, colour, align, wrap=wrap)],
                node_id=node_id)


def widget_root(name, kind_fields, height, children):
    """A widget: full width of the list (the layout stretches it), its own height."""
    return {"template": node(name, [rect((0, 1), (1, 1), (0, height), (0, 0), (0.5, 1)),
                                    dict({"type": kind_fields[0]}, **kind_fields[1])], children)}


def description(node_id):
    return text_node("Description", node_id, "", 30, (0, 0), (1, 0), DIM, wrap=True,
                     size_delta=(-32, 64), pos=(0, 34))


def text_field(name, node_id, content, amin, amax, size_delta=(0, 0), pos=(0, 0)):
    return node(name, [rect(amin, amax, size_delta, pos), image(FIELD, ROUNDED),
                       {"type": "UiTextField", "contentType": content,
                        "textLabel": "#" + node_id + "_text", "placeholder": "#" + node_id + "_hint"}],
                [node("Text", [rect((0, 0), (1, 1), (-36, 0)), label("", 38, "#1B2230")],
                      node_id=node_id + "_text"),
                 node("Placeholder", [rect((0, 0), (1, 1), (-36, 0)), label("...", 38, "#8A93A3")],
                      node_id=node_id + "_hint")],
                node_id=node_id)


def sc_title():
    return widget_root("Sc_Title", ("Sc_Title", {"titleText": "#title"}), 90, [
        text_node("Title", "title", "TITLE", 50, (0, 0), (1, 1), TITLE, size_delta=(-32, 0),
                  pos=(16, 0)),
        node("Rule", [rect((0, 0), (1, 0), (-32, 4), (0, 4)), image(TITLE, hit=False)]),
    ])


def sc_button():
    return widget_root("Sc_Button", ("Sc_Button", {"button": "#button",
                                                   "buttonTitleText": "#button_title",
                                                   "descriptionText": "#description"}), 176, [
        node("Button", [rect((0, 1), (1, 1), (-32, 92), (0, -52)), image(ACCENT, ROUNDED),
                        {"type": "UiButton"}],
             [text_node("Title", "button_title", "", 40, (0, 0), (1, 1), TEXT, "Center")],
             node_id="button"),
        description("description"),
    ])


def sc_input_field():
    return widget_root("Sc_InputField", ("Sc_InputField", {"inputField": "#field",
                                                           "labelText": "#label",
                                                           "descriptionText": "#description"}), 176, [
        text_node("Label", "label", "", 40, (0, 1), (0.5, 1), TEXT, size_delta=(-16, 92),
                  pos=(8, -52)),
        text_field("Field", "field", "Any", (0.5, 1), (1, 1), (-32, 92), (-8, -52)),
        description("description"),
    ])


def sc_toggle():
    return widget_root("Sc_Toggle", ("Sc_Toggle", {"toggle": "#toggle", "labelText": "#label",
                                                   "descriptionText": "#description"}), 176, [
        text_node("Label", "label", "", 40, (0, 1), (1, 1), TEXT, size_delta=(-160, 92),
                  pos=(-64, -52)),
        node("Toggle", [rect((1, 1), (1, 1), (84, 84), (-58, -52)), image(FIELD, ROUNDED),
                        {"type": "UiToggle", "isOn": False, "checkmark": "#check"}],
             [node("Check", [rect((0, 0), (1, 1), (-28, -28)), image(ACCENT, ROUNDED, hit=False)],
                   node_id="check")],
             node_id="toggle"),
        description("description"),
    ])


def sc_slider():
    return widget_root("Sc_Slider", ("Sc_Slider", {"slider": "#slider", "labelText": "#label",
                                                   "descriptionText": "#description"}), 176, [
        text_node("Label", "label", "", 40, (0, 1), (0.4, 1), TEXT, size_delta=(-16, 92),
                  pos=(8, -52)),
        node("Slider", [rect((0.4, 1), (1, 1), (-48, 60), (-16, -52)),
                        {"type": "UiSlider", "minValue": 0, "maxValue": 1, "value": 0,
                         "fillRect": "#fill", "handleRect": "#handle"}],
             [node("Track", [rect((0, 0.5), (1, 0.5), (0, 16)), image("#46536B", ROUNDED)]),
              node("Fill", [rect((0, 0.5), (0, 0.5), (0, 16)), image(ACCENT, ROUNDED, hit=False)],
                   node_id="fill"),
              node("Handle", [rect((0, 0.5), (0, 0.5), (56, 56)), image(FIELD, CIRCLE, hit=False)],
                   node_id="handle")],
             node_id="slider"),
        description("description"),
    ])


def sc_dropdown():
    return widget_root("Sc_DropdownContent", ("Sc_DropdownContent", {"dropdown": "#dropdown",
                                                                     "labelText": "#label",
                                                                     "descriptionText": "#description"}),
                       176, [
        text_node("Label", "label", "", 40, (0, 1), (0.5, 1), TEXT, size_delta=(-16, 92),
                  pos=(8, -52)),
        node("Dropdown", [rect((0.5, 1), (1, 1), (-32, 92), (-8, -52)), image(FIELD, ROUNDED),
                          {"type": "UiDropdown", "captionLabel": "#caption"}],
             [node("Caption", [rect((0, 0), (1, 1), (-36, 0)), label("", 38, "#1B2230")],
                   node_id="caption")],
             node_id="dropdown"),
        description("description"),
    ])


def sc_color_picker():
    return widget_root("Sc_ColorPicker", ("Sc_ColorPicker", {"inputField": "#field",
                                                             "colorPreview": "#preview",
                                                             "labelText": "#label"}), 120, [
        text_node("Label", "label", "", 40, (0, 1), (0.45, 1), TEXT, size_delta=(-16, 92),
                  pos=(8, -56)),
        text_field("Field", "field", "Any", (0.45, 1), (1, 1), (-144, 92), (-64, -56)),
        node("Preview", [rect((1, 1), (1, 1), (92, 92), (-62, -56)), image("#FFFFFF", ROUNDED, hit=False)],
             node_id="preview"),
    ])


def sc_vector3_field():
    fields = []
    for i, axis in enumerate("XYZ"):
        lo, hi = 0.3 + i * 0.7 / 3, 0.3 + (i + 1) * 0.7 / 3
        fields.append(text_field("Field" + axis, "field_" + axis.lower(), "Decimal", (lo, 1), (hi, 1),
                                 (-16, 92), (0, -56)))
    return widget_root("Sc_Vector3Field", ("Sc_Vector3Field", {"inputFieldX": "#field_x",
                                                               "inputFieldY": "#field_y",
                                                               "inputFieldZ": "#field_z",
                                                               "labelText": "#label"}), 120, [
        text_node("Label", "label", "", 40, (0, 1), (0.3, 1), TEXT, size_delta=(-16, 92),
                  pos=(8, -56)),
    ] + fields)


WIDGETS = [("sc_title", sc_title), ("sc_button", sc_button), ("sc_input_field", sc_input_field),
           ("sc_toggle", sc_toggle), ("sc_slider", sc_slider), ("sc_dropdown", sc_dropdown),
           ("sc_color_picker", sc_color_picker), ("sc_vector3_field", sc_vector3_field)]


def debug_menu():
    header = node("Header", [rect((0, 1), (1, 1), (0, 110), (0, 0), (0.5, 1)), image(HEADER),
                             {"type": "Header", "maximizeToggle": "#debug_maximize"}], [
        text_node("Title", None, "DEBUG MENU", 44, (0, 0), (1, 1), TEXT, size_delta=(-40, 0),
                  pos=(20, 0)),
        node("Maximize", [rect((1, 0.5), (1, 0.5), (190, 76), (-230, 0)), image("#3A4A66", ROUNDED),
                          {"type": "UiToggle", "isOn": False, "checkmark": "#debug_maximize_on"}], [
            node("Box", [rect((0, 0.5), (0, 0.5), (48, 48), (38, 0)), image(FIELD, ROUNDED, hit=False)]),
            node("On", [rect((0, 0.5), (0, 0.5), (28, 28), (38, 0)), image(ACCENT, ROUNDED, hit=False)],
                 node_id="debug_maximize_on"),
            text_node("Text", None, "FULL", 34, (0, 0), (1, 1), TEXT, size_delta=(-76, 0), pos=(34, 0)),
        ], node_id="debug_maximize"),
        node("Close", [rect((1, 0.5), (1, 0.5), (92, 76), (-66, 0)), image("#D9483C", ROUNDED),
                       {"type": "UiButton",
                        "calls": [{"target": "#debug_header", "method": "Close", "arguments": []}]}],
             [text_node("Text", None, "X", 44, (0, 0), (1, 1), TEXT, "Center")]),
    ], node_id="debug_header", active=False)
    content = node("Content", [rect((0, 1), (1, 1), (0, 1000), (0, 0), (0.5, 0)), image(CONTENT),
                               {"type": "VerticalLayout", "spacing": 14, "padding": [8, 8, 250, 0],
                                "controlChildWidth": True}], node_id="debug_content")
    scroll = node("ScrollList", [rect((0, 0), (1, 1), (0, -110), (0, -55)),
                                 {"type": "ScrollView", "content": "#debug_content"},
                                 {"type": "ScrollRectContainer",
                                  "m_ScrollRectContent": "#debug_content",
                                  "m_ScrollContentTypes": "templates/ui/debug/scroll_contents.json"}],
                  [content], active=False)
    # Authored closed, as the menu starts: nothing of it shows before its first frame.
    panel = node("Panel", [rect((0, 0), (1, 0), (-40, 576), (0, 438)), dict(image(PANEL), enabled=False),
                           {"type": "MenuContainer", "m_MinimizedHeightScreenPercent01": 0.3,
                            "m_MinimizeAlphaBackground": 0.8}], [header, scroll])
    backdrop = node("Backdrop", [rect((0, 0), (1, 1)), dict(image("#00000059"), enabled=False)],
                    node_id="debug_backdrop")
    # Top right, level with the settings gear on the left.
    open_button = node("OpenButton", [rect((1, 1), (1, 1), (130, 130), (-90, -480)),
                                      image("#1B2230CC", CIRCLE), {"type": "FadeGroup"},
                                      {"type": "UiButton",
                                       "calls": [{"target": "#debug_menu", "method": "Open",
                                                  "arguments": []}]}],
                       [text_node("Text", None, "DBG", 38, (0, 0), (1, 1), TITLE, "Center")],
                       node_id="debug_open", active=False)
    root = node("DebugMenu", [{"type": "UiCanvas", "sortingOrder": 60},
                              {"type": "CanvasScaler", "referenceResolution": [1080, 1920],
                               "matchWidthOrHeight": 0.5},
                              {"type": "DebugMenu", "m_Background": "#debug_backdrop",
                               "m_DebugMenuOpenButton": "#debug_open",
                               "m_OpenButtonGroup": "#debug_open", "m_ForceDisplayInEditor": False}],
                [backdrop, open_button, panel], node_id="debug_menu")
    return {"template": root}


def write(rel, obj):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(obj, f, indent=1, ensure_ascii=False)
        f.write("\n")


def main():
    for name, make in WIDGETS:
        write("templates/ui/debug/%s.json" % name, make())
    write("templates/ui/debug/scroll_contents.json",
          {"asset": "ScrollContentsData",
           "m_ScrollContentTypes": ["templates/ui/debug/%s.json" % name for name, _ in WIDGETS]})
    write("templates/ui/debug_menu.json", debug_menu())


if __name__ == "__main__":
    main()
