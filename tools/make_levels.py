#!/usr/bin/env python3
"""Writes the game's authored level data: scenery, prop, bot and hostage templates, section
variants, level assets, the level list, the generator pools and the bot repository.

Run from anywhere:  python3 tools/make_levels.py [--data DIR]
The output depends on nothing but this file, so running it twice gives identical files.

Conventions of the data (see game/flow/level_assets.h and GameController::ConstructLevelV2):
  - Y up, Z forward along the path, X right; 1 unit is about 10 cm; a bot is 18 units tall.
  - A section is centred on its length (bounds z); its path runs from z = -L/2 to +L/2 and
    its first and last stretches run straight along +Z, so sections join end to end.
  - Path points sit on top of the walkable surface, at the height the hero runs.
  - Without generation a section is placed at base + offset; the offsets written into the
    level assets carry the sideways drift of the previous sections.
  - With generation the game chains sections by their path ends sideways (shifting nearly
    parallel ones 50 to 70 more) and only ever raises a section that starts below 0. So every
    section starts and ends at PATH_BASE and never dips below it, ends in wide landing decks,
    and the sea lies at WATER_Y in every level (see PATH_BASE).
  - Bots stand where they see the hero coming, props beside and behind bots, and anything
    reaching the sea goes down to SEA_FOOTING. `quiverline --check-levels` checks all this
    on the built levels; `quiverline --level-map` draws them.
"""

import argparse
import json
import math
import os
import shutil
import struct
import zlib

# ----------------------------------------------------------------------------------------
# Small helpers


def r3(v):
    return [round(float(c), 3) for c in v]


def col(hex_rgb):
    return hex_rgb


class Lcg:
    """A fixed generator, so the output never depends on the Python version."""

    def __init__(self, seed):
        self.state = (seed * 2654435761 + 12345) & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.state

    def uniform(self, a, b):
        return a + (b - a) * (self.next() / 4294967296.0)

    def index(self, n):
        return (self.next() >> 8) % n

    def choice(self, items):
        return items[self.index(len(items))]


class Writer:
    def __init__(self, root):
        self.root = root
        self.written = []

    def write(self, rel, obj):
        path = os.path.join(self.root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        text = json.dumps(obj, indent=1, ensure_ascii=False) + "\n"
        tmp = path + ".tmp"
        with open(tmp, "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(tmp, path)  # never leave a half-written file behind
        self.written.append(rel)
        return rel


# ----------------------------------------------------------------------------------------
# Materials

MATERIALS = {
    # scenery
    "deck": ("Lit", "#C9A66B"),
    "deck_dark": ("Lit", "#8E6B3E"),
    "ramp": ("Lit", "#B88A4A"),
    "stone": ("Lit", "#8A8F96"),
    "rock": ("Lit", "#6B6F73"),
    "island": ("Lit", "#7DBB5A"),
    "sand": ("Lit", "#E3CF96"),
    "rope": ("Lit", "#D8C59A"),
    "checkpoint": ("Lit", "#3FA7D6"),
    "fire": ("Unlit", "#FF8A2A"),
    "finish": ("Lit", "#F2F2F2"),
    "portal": ("Unlit", "#7CF7FF"),
    "water": ("Water", "#2A8FBF"),
    # props
    "crate": ("Lit", "#A8743A"),
    "glass": ("Transparent", "#62C6EE66"),
    "barrel": ("Lit", "#D6362E"),
    "metal": ("Lit", "#4A4F57"),
    "shield": ("Lit", "#5E6A75"),
    "bike": ("Lit", "#222831"),
    # characters: skin, top, bottom
    "skin_light": ("Lit", "#F1C7A5"),
    "skin_mid": ("Lit", "#C98E62"),
    "skin_dark": ("Lit", "#8A5A3B"),
    "skin_green": ("Lit", "#8FBF6A"),
    "top_red": ("Lit", "#D23B3B"),
    "top_blue": ("Lit", "#2F6FD0"),
    "top_green": ("Lit", "#2E9E5B"),
    "top_purple": ("Lit", "#7A3FB5"),
    "top_orange": ("Lit", "#E07A1F"),
    "top_black": ("Lit", "#1E1E24"),
    "top_brown": ("Lit", "#7A4E2D"),
    "top_yellow": ("Lit", "#E8C21C"),
    "top_white": ("Lit", "#F4F4F4"),
    "bottom_dark": ("Lit", "#2B2B33"),
    "bottom_khaki": ("Lit", "#A89A6A"),
    "bottom_grey": ("Lit", "#6E7178"),
    "bottom_navy": ("Lit", "#1F2F5A"),
    "bottom_black": ("Lit", "#111114"),
    "bottom_denim": ("Lit", "#3D5D8F"),
}


# Transparent materials: the shade colour (the engine's "_AmbinetColor") and the shine. Glass is
# tinted deeper in its shade and fully glossy, so a pane reads as glass rather than a pale slab.
TRANSPARENT_LOOKS = {
    "glass": ("#1F6A8C66", 1.0),
}


def mat(name):
    return "templates/materials/%s.json" % name


def write_materials(w):
    for name, (shader, colour) in sorted(MATERIALS.items()):
        asset = {"asset": "Material", "shader": shader, "colors": [{"name": "_Color", "value": colour}]}
        if shader == "Transparent":
            shade, gloss = TRANSPARENT_LOOKS[name]
            asset["colors"].append({"name": "_AmbinetColor", "value": shade})
            asset["floats"] = [{"name": "_Glossiness", "value": gloss}]
        if shader == "Water":
            asset["colors"].append({"name": "_FoamColor", "value": "#D8F3FF"})
            asset["floats"] = [{"name": "_WaveScale", "value": 14}, {"name": "_WaveSpeed", "value": 1}]
        w.write("templates/materials/%s.json" % name, asset)


# ----------------------------------------------------------------------------------------
# Scenery and prop templates (unit sized: the section element's scale gives the size)


def solid(name, shape, material, tag, collider):
    return {"template": {"name": name, "tag": tag, "components": [
        {"type": "MeshRenderer", "shape": shape, "materials": [mat(material)]}, collider]}}


BOX = {"type": "BoxCollider", "size": [1, 1, 1]}
# The unit cylinder is 2 high and 1 across; a box of the same extent collides well enough.
CYL = {"type": "BoxCollider", "size": [1, 2, 1]}
BALL = {"type": "SphereCollider", "radius": 0.5}

T_PLATFORM = "templates/scenery/platform.json"
T_PLATFORM_DARK = "templates/scenery/platform_dark.json"
T_RAMP = "templates/scenery/ramp.json"
T_BRIDGE = "templates/scenery/bridge_plank.json"
T_RAIL = "templates/scenery/rope_rail.json"
T_PILLAR = "templates/scenery/pillar.json"
T_ROCK = "templates/scenery/rock.json"
T_ROPE_POST = "templates/scenery/rope_post.json"
T_ISLAND = "templates/scenery/island.json"
T_WALL = "templates/scenery/stone_wall.json"
T_CRATE = "templates/props/crate.json"
T_GLASS = "templates/props/glass_pane.json"
T_BARREL = "templates/props/explosive_barrel.json"
T_CHECKPOINT = "templates/scenery/checkpoint.json"
T_FINISH = "templates/scenery/finish_line.json"


def write_scenery(w):
    w.write(T_PLATFORM, with_world_materials(solid("Platform", "Box", "deck", "Surface", BOX), "deck"))
    w.write(T_PLATFORM_DARK, with_world_materials(solid("Platform", "Box", "deck_dark", "Surface", BOX), "deck_dark"))
    w.write(T_RAMP, with_world_materials(solid("Ramp", "Box", "ramp", "Surface", BOX), "ramp"))
    w.write(T_BRIDGE, with_world_materials(solid("BridgePlank", "Box", "deck_dark", "Surface", BOX), "deck_dark"))
    # Ropes and the thin posts holding them hide nothing and stop no arrow: drawn only.
    w.write(T_ROPE_POST, {"template": {"name": "RopePost", "components": [
        {"type": "MeshRenderer", "shape": "Cylinder", "materials": [mat("stone")]}]}})
    w.write(T_RAIL, {"template": {"name": "RopeRail", "components": [
        {"type": "MeshRenderer", "shape": "Cylinder", "materials": [mat("rope")]}]}})
    w.write(T_PILLAR, solid("Pillar", "Cylinder", "stone", "Wall", CYL))
    w.write(T_ROCK, solid("Rock", "Sphere", "rock", "Wall", BALL))
    w.write(T_ISLAND, with_world_materials(solid("Island", "Cylinder", "island", "Surface", CYL), "island"))
    w.write(T_WALL, solid("StoneWall", "Box", "stone", "Wall", BOX))
    # Props: the tags are what an arrow reacts to; their breaking comes with the prop code.
    w.write(T_CRATE, solid("Crate", "Box", "crate", "Crate", BOX))
    w.write(T_GLASS, solid("GlassPane", "Box", "glass", "Destructible", BOX))
    w.write(T_BARREL, solid("ExplosiveBarrel", "Cylinder", "barrel", "Explosive", CYL))


# ----------------------------------------------------------------------------------------
# Checkpoints and the finish line: doors whose leaves swing open on hinges, a camp fire that
# lights when the hero rests, the finish gate with its portal.


def flow_piece(name, shape, material, pos, scale, tag="Untagged", collider=None, rot=None):
    comps = [{"type": "MeshRenderer", "shape": shape, "materials": [mat(material)]}]
    if collider:
        comps.append(collider)
    node = {"name": name, "tag": tag, "position": r3(pos), "scale": r3(scale), "components": comps}
    if rot:
        node["rotation"] = r3(rot)
    return node


def door_node(name, node_id, z, opening, height, material, lintel=True):
    """A door across the path: two posts, a lintel and two leaves hinged at the posts. Each
    leaf is an empty hinge object (rotated by Door.Open) holding the visible board."""
    half = opening / 2.0
    leaf = half - 0.5

    def hinge(side, leaf_id):
        sign = -1 if side == "Left" else 1
        return {"name": side + "Door", "id": leaf_id, "position": r3((sign * half, 0, 0)), "children": [
            flow_piece("Board", "Box", material, (-sign * leaf / 2.0, height / 2.0, 0), (leaf, height, 1.5)),
            flow_piece("Band", "Box", "metal", (-sign * leaf / 2.0, height * 0.7, -0.9), (leaf - 1, 1.6, 0.4)),
            flow_piece("Band", "Box", "metal", (-sign * leaf / 2.0, height * 0.3, -0.9), (leaf - 1, 1.6, 0.4)),
        ]}

    children = [
        flow_piece("LeftPost", "Box", "checkpoint", (-half - 2.5, (height + 6) / 2.0, 0), (5, height + 6, 5), "Wall", BOX),
        flow_piece("RightPost", "Box", "checkpoint", (half + 2.5, (height + 6) / 2.0, 0), (5, height + 6, 5), "Wall", BOX),
        hinge("Left", node_id + "_left"),
        hinge("Right", node_id + "_right"),
    ]
    if lintel:
        children.insert(2, flow_piece("Lintel", "Box", "checkpoint", (0, height + 4.5, 0), (opening + 12, 3, 6)))
    return {"name": name, "id": node_id, "position": r3((0, 0, z)),
            "components": [{"type": "Door", "m_LeftDoor": "#%s_left" % node_id, "m_RightDoor": "#%s_right" % node_id}],
            "children": children}


# The finish sign's chequer: black squares on the yellow board (22 x 5 at height 32), two
# rows of eight cells with every other cell filled, standing just proud of its face.
SIGN_CHECK = {"cols": 8, "rows": 2, "width": 22.0, "height": 5.0, "centre_y": 32.0, "z": -1.1, "depth": 0.3}


def sign_checks():
    c = SIGN_CHECK
    cell_w, cell_h = c["width"] / c["cols"], c["height"] / c["rows"]
    nodes = []
    for row in range(c["rows"]):
        y = c["centre_y"] - c["height"] / 2.0 + cell_h * (row + 0.5)
        for cell in range(row % 2, c["cols"], 2):  # rows start one cell apart: a chequer
            x = -c["width"] / 2.0 + cell_w * (cell + 0.5)
            node = flow_piece("SignCheck", "Box", "top_black", (x, y, c["z"]), (cell_w, cell_h, c["depth"]))
            del node["tag"]  # drawn only: left with the scene's default tag
            nodes.append(node)
    return nodes


def write_checkpoint_and_finish(w):
    # The hero stops 35 units short of the checkpoint's centre, between the two doors, with
    # the camp fire ahead of him on the left.
    fire = {"name": "CampFire", "id": "fire", "position": [-16, 0, -4],
            "components": [{"type": "CampFire", "m_FireFx": "#fire_fx", "m_ConfettiFx": "#fire_confetti"}],
            "children": [
                flow_piece("Ring", "Cylinder", "stone", (0, 0.6, 0), (9, 0.6, 9)),
                flow_piece("LogA", "Cylinder", "deck_dark", (0, 1.6, 0), (1.4, 5, 1.4), rot=(0, 0, 80)),
                flow_piece("LogB", "Cylinder", "deck_dark", (0, 1.6, 0), (1.4, 5, 1.4), rot=(80, 0, 0)),
                {"name": "Fire", "id": "fire_fx", "active": False, "position": [0, 2, 0],
                 "components": [{"type": "ParticleSystem", "preset": "Fire"}],
                 "children": [flow_piece("Glow", "Sphere", "fire", (0, 1.5, 0), (3.5, 4, 3.5))]},
                {"name": "Confetti", "id": "fire_confetti", "active": False, "position": [0, 3, 0],
                 "components": [{"type": "ParticleSystem", "preset": "Confetti"}]},
            ]}
    w.write(T_CHECKPOINT, {"template": {
        "name": "CheckPoint",
        "components": [{"type": "CheckPoint", "m_EntryDoor": "#entry", "m_ExitDoor": "#exit", "m_Fire": "#fire"}],
        "children": [
            # No lintel on the way in: the camera looks through this door at the resting hero.
            door_node("EntryDoor", "entry", -62, 56, 24, "deck_dark", lintel=False),
            door_node("ExitDoor", "exit", 48, 56, 24, "deck_dark"),
            fire,
            flow_piece("Bench", "Box", "deck_dark", (20, 2, -6), (6, 3, 16)),
            flow_piece("Tent", "Box", "checkpoint", (24, 7, 14), (12, 14, 12), rot=(0, 20, 45)),
        ]}})
    # The finish: a gate whose doors open when the hero heads for it, and a portal behind.
    w.write(T_FINISH, {"template": {
        "name": "FinishLine", "tag": "FinishLine",
        "components": [{"type": "FinishLine", "m_WavePortalBlue": "#portal"},
                       {"type": "Door", "m_LeftDoor": "#gate_left", "m_RightDoor": "#gate_right"}],
        "children": [
            flow_piece("LeftPillar", "Box", "finish", (-18, 13, 0), (5, 26, 5), "Wall", BOX),
            flow_piece("RightPillar", "Box", "finish", (18, 13, 0), (5, 26, 5), "Wall", BOX),
            flow_piece("Lintel", "Box", "finish", (0, 27.5, 0), (42, 4, 5)),
            flow_piece("Sign", "Box", "top_yellow", (0, 32, 0), (22, 5, 2)),
            *sign_checks(),
            {"name": "LeftDoor", "id": "gate_left", "position": [-15.5, 0, 0], "children": [
                flow_piece("Board", "Box", "top_white", (7.75, 12.5, 0), (15.5, 25, 1.5)),
                flow_piece("Check", "Box", "top_black", (7.75, 18, -0.9), (15.5, 2.5, 0.4))]},
            {"name": "RightDoor", "id": "gate_right", "position": [15.5, 0, 0], "children": [
                flow_piece("Board", "Box", "top_white", (-7.75, 12.5, 0), (15.5, 25, 1.5)),
                flow_piece("Check", "Box", "top_black", (-7.75, 18, -0.9), (15.5, 2.5, 0.4))]},
            {"name": "WavePortalBlue", "id": "portal", "position": [0, 12.5, 6], "rotation": [90, 0, 0],
             "components": [{"type": "ParticleSystem", "preset": "Portal"}],
             "children": [flow_piece("Disc", "Cylinder", "portal", (0, 0, 0), (22, 0.3, 22))]},
        ]}})


# ----------------------------------------------------------------------------------------
# Characters: bones as data nodes named after the humanoid rig, the body drawn by a
# segmented renderer with the skin, top and bottom slots.

BONES = [  # name, parent, offset for an 18-unit figure (mirrors engine/anim/humanoid_rig.cpp)
    ("Hips", None, (0, 9.5, 0)),
    ("Spine", "Hips", (0, 1.0, 0)),
    ("Spine1", "Spine", (0, 1.3, 0)),
    ("Spine2", "Spine1", (0, 1.3, 0)),
    ("Neck", "Spine2", (0, 1.6, 0)),
    ("Head", "Neck", (0, 0.9, 0)),
    ("LeftShoulder", "Spine2", (-0.5, 1.2, 0)),
    ("LeftArm", "LeftShoulder", (-1.5, 0, 0)),
    ("LeftForeArm", "LeftArm", (0, -3.0, 0)),
    ("LeftHand", "LeftForeArm", (0, -2.8, 0)),
    ("RightShoulder", "Spine2", (0.5, 1.2, 0)),
    ("RightArm", "RightShoulder", (1.5, 0, 0)),
    ("RightForeArm", "RightArm", (0, -3.0, 0)),
    ("RightHand", "RightForeArm", (0, -2.8, 0)),
    ("LeftUpLeg", "Hips", (-1.0, -0.4, 0)),
    ("LeftLeg", "LeftUpLeg", (0, -4.2, 0)),
    ("LeftFoot", "LeftLeg", (0, -4.1, 0)),
    ("RightUpLeg", "Hips", (1.0, -0.4, 0)),
    ("RightLeg", "RightUpLeg", (0, -4.2, 0)),
    ("RightFoot", "RightLeg", (0, -4.1, 0)),
]
BONE_INDEX = {name: i for i, (name, _, _) in enumerate(BONES)}
SKIN, TOP, BOTTOM = 0, 1, 2
SHAPES = [  # bone, kind, size, offset, slot
    ("Hips", "Box", (3.0, 1.6, 1.7), (0, 0.1, 0), BOTTOM),
    ("Spine", "Box", (2.8, 1.3, 1.6), (0, 0.65, 0), TOP),
    ("Spine1", "Box", (3.0, 1.4, 1.7), (0, 0.65, 0), TOP),
    ("Spine2", "Box", (3.8, 1.9, 1.9), (0, 0.85, 0), TOP),
    ("Neck", "Capsule", (0.9, 1.1, 0.9), (0, 0.45, 0), SKIN),
    ("Head", "Sphere", (2.4, 2.4, 2.4), (0, 1.15, 0.1), SKIN),
    ("LeftArm", "Capsule", (1.0, 3.3, 1.0), (0, -1.5, 0), TOP),
    ("LeftForeArm", "Capsule", (0.85, 3.1, 0.85), (0, -1.4, 0), SKIN),
    ("LeftHand", "Box", (0.5, 1.1, 0.8), (0, -0.55, 0), SKIN),
    ("RightArm", "Capsule", (1.0, 3.3, 1.0), (0, -1.5, 0), TOP),
    ("RightForeArm", "Capsule", (0.85, 3.1, 0.85), (0, -1.4, 0), SKIN),
    ("RightHand", "Box", (0.5, 1.1, 0.8), (0, -0.55, 0), SKIN),
    ("LeftUpLeg", "Capsule", (1.5, 4.7, 1.5), (0, -2.1, 0), BOTTOM),
    ("LeftLeg", "Capsule", (1.2, 4.5, 1.2), (0, -2.05, 0), BOTTOM),
    ("LeftFoot", "Box", (1.0, 0.8, 2.4), (0, -0.4, 0.6), BOTTOM),
    ("RightUpLeg", "Capsule", (1.5, 4.7, 1.5), (0, -2.1, 0), BOTTOM),
    ("RightLeg", "Capsule", (1.2, 4.5, 1.2), (0, -2.05, 0), BOTTOM),
    ("RightFoot", "Box", (1.0, 0.8, 2.4), (0, -0.4, 0.6), BOTTOM),
]


def bone_id(name):
    return "bone_" + name


def rig_nodes(height, bulk, materials, extras):
    """The bone tree and the skin object, as children of "CharacterAnim"."""
    s = height / 18.0
    nodes = {}
    roots = []
    for name, parent, off in BONES:
        node = {"name": "mixamorig:" + name, "id": bone_id(name), "position": r3([c * s for c in off])}
        nodes[name] = node
        if parent is None:
            roots.append(node)
        else:
            nodes[parent].setdefault("children", []).append(node)
    for bone, child in extras:  # props carried on a bone (a gun, a shield)
        nodes[bone].setdefault("children", []).append(child)
    parts = []
    for bone, kind, size, off, slot in SHAPES:
        sz = [size[0] * s * bulk, size[1] * s, size[2] * s * bulk]
        if kind == "Capsule":  # the unit capsule is 2 high and 1 across
            sz[1] *= 0.5
        parts.append({"bone": BONE_INDEX[bone], "shape": kind, "position": r3([c * s for c in off]),
                      "scale": r3(sz), "slot": slot})
    skin = {"name": "man-swimsuit", "components": [{
        "type": "SegmentedRenderer", "materials": [mat(m) for m in materials],
        "bones": ["#" + bone_id(n) for n, _, _ in BONES], "parts": parts}]}
    return roots + [skin]


PUPPET_PARTS = [  # bone, parent part, shape, size, centre, mass share (as engine/puppet builds them)
    ("Hips", None, "Box", (2.6, 1.8, 1.6), (0, 0.1, 0), 0.15),
    ("Spine1", "Hips", "Box", (2.8, 4.0, 1.7), (0, 0.9, 0), 0.20),
    ("Head", "Spine1", "Sphere", (2.4, 2.4, 2.4), (0, 1.15, 0.1), 0.08),
    ("LeftArm", "Spine1", "Capsule", (0.9, 3.0, 0), (0, -1.5, 0), 0.04),
    ("LeftForeArm", "LeftArm", "Capsule", (0.8, 3.9, 0), (0, -1.9, 0), 0.03),
    ("RightArm", "Spine1", "Capsule", (0.9, 3.0, 0), (0, -1.5, 0), 0.04),
    ("RightForeArm", "RightArm", "Capsule", (0.8, 3.9, 0), (0, -1.9, 0), 0.03),
    ("LeftUpLeg", "Hips", "Capsule", (1.4, 4.4, 0), (0, -2.1, 0), 0.125),
    ("LeftLeg", "LeftUpLeg", "Capsule", (1.1, 4.9, 0), (0, -2.35, 0), 0.085),
    ("RightUpLeg", "Hips", "Capsule", (1.4, 4.4, 0), (0, -2.1, 0), 0.125),
    ("RightLeg", "RightUpLeg", "Capsule", (1.1, 4.9, 0), (0, -2.35, 0), 0.085),
]


def bone_rest_positions(height, base):
    s = height / 18.0
    out = {}
    for name, parent, off in BONES:
        p = base if parent is None else out[parent]
        out[name] = [p[k] + off[k] * s for k in range(3)]
    return out


# The program does not register the Puppet component yet, so the ragdoll is written out as
# its parts; once it does, this switch writes the component that builds them from the rig.
USE_PUPPET_COMPONENT = True

# Layers named in the data (engine/physics/layers.h has Default 0 and Ignore Raycast 2).
DEFAULT_LAYER = 0
HERO_LAYER = 14
# A character's own ragdoll parts (and what it carries) live on a layer of their own, so the
# hero's sight ray from a bot's head is not stopped by that bot's own body; arrows and taps
# still hit them, as they use every layer but Ignore Raycast.
RAGDOLL_LAYER = 9
# What the hero's sight ray stops at: scenery and props (Default) and the hero himself.
BOT_DETECTOR_LAYERS = (1 << DEFAULT_LAYER) | (1 << HERO_LAYER)


def puppet_node(height, bulk, tag, base=(0, 0, 0), mass=100):
    """The ragdoll's body parts, nested like the bones, at the rig's rest pose. They stay
    kinematic (hit volumes that hold still) until the puppet component drives them."""
    if USE_PUPPET_COMPONENT:
        return {"name": "Puppet", "components": [{"type": "Puppet", "target": "#character_anim", "partTag": tag,
                                                  "partLayer": RAGDOLL_LAYER, "mass": mass, "bulk": bulk}]}
    s = height / 18.0
    rest = bone_rest_positions(height, base)
    nodes = {}
    top = []
    for bone, parent, shape, size, centre, share in PUPPET_PARTS:
        here = rest[bone]
        origin = rest[parent] if parent else [0, 0, 0]
        c = r3([v * s for v in centre])
        if shape == "Box":
            collider = {"type": "BoxCollider", "centre": c, "size": r3([size[0] * s * bulk, size[1] * s,
                                                                        size[2] * s * bulk])}
        elif shape == "Sphere":
            collider = {"type": "SphereCollider", "centre": c, "radius": round(size[0] * s * bulk / 2, 3)}
        else:
            collider = {"type": "CapsuleCollider", "centre": c, "radius": round(size[0] * s * bulk / 2, 3),
                        "height": round(size[1] * s, 3), "axis": "Y"}
        node = {"name": "mixamorig:" + bone, "tag": tag, "position": r3([here[k] - origin[k] for k in range(3)]),
                "components": [{"type": "RigidBody", "mass": round(mass * share, 3), "angularDrag": 2,
                                "kinematic": True}, collider]}
        nodes[bone] = node
        if parent:
            nodes[parent].setdefault("children", []).append(node)
        else:
            top.append(node)
    return {"name": "Puppet", "children": top}


def character_anim(controller, height, bulk, materials, extras=()):
    return {"name": "CharacterAnim", "id": "character_anim", "components": [
        {"type": "AnimationStateMachine", "controller": controller},
        # Finds the authored bones and scales the clips to the figure's height.
        {"type": "HumanoidBody", "height": height, "bulk": bulk, "shapes": False}],
        "children": rig_nodes(height, bulk, materials, extras)}


BOT_LOOKS = {
    # file stem: botType, height, bulk, (skin, top, bottom), extras
    "bot_default_a": ("Default", 18, 1.0, ("skin_light", "top_red", "bottom_dark")),
    "bot_default_b": ("Default", 18, 1.0, ("skin_mid", "top_blue", "bottom_khaki")),
    "bot_default_c": ("Default", 18, 1.0, ("skin_dark", "top_green", "bottom_grey")),
    "bot_giant": ("Giant", 30, 1.5, ("skin_green", "top_purple", "bottom_black")),
    "bot_hulk_gun": ("HulkWithGun", 21, 1.6, ("skin_mid", "top_orange", "bottom_navy")),
    "bot_ninja": ("Ninja", 18, 0.9, ("skin_light", "top_black", "bottom_black")),
    "bot_holding_hostage": ("HoldingHostage", 18, 1.1, ("skin_dark", "top_brown", "bottom_dark")),
    "bot_in_bike": ("BotInBike", 18, 1.0, ("skin_light", "top_yellow", "bottom_denim")),
}


def box_piece(name, material, pos, scale, tag="Untagged", collider=None, shape="Box", node_id=None):
    comps = [{"type": "MeshRenderer", "shape": shape, "materials": [mat(material)]}]
    if collider:
        comps.append(collider)
    node = {"name": name, "tag": tag, "position": r3(pos), "scale": r3(scale), "components": comps}
    if node_id:
        node["id"] = node_id
    return node


def on_character_layer(node):
    """Moves every collider a character is made of or carries (ragdoll parts, shield, bike,
    hostage volumes and chain) to the ragdoll layer, unless a node names its own layer;
    returns the node."""
    if "layer" not in node and any(c.get("type", "").endswith("Collider") for c in node.get("components", [])):
        node["layer"] = RAGDOLL_LAYER
    for child in node.get("children", []):
        on_character_layer(child)
    return node


# ----------------------------------------------------------------------------------------
# Bot tuning: hit configs, speeds, looks on death and frost, and each type's extras

BOT_DEAD = "bot_dead"
BOT_FROST = "bot_frost"
BOT_ICE = "bot_ice"
BOT_BURNT = "bot_burnt"
T_FROST_BREAK = "templates/bots/frost_break.json"
T_BULLET_BOMB = "templates/props/bullet_bomb.json"
# The ground probe under a bot's hip sees scenery and props: not the Ignore Raycast layer (2),
# the characters' own layer (9) or the hero's (14).
BOT_GROUND_LAYERS = 0xFFFFFFFF & ~((1 << 2) | (1 << 9) | (1 << 14))

# Per type: walk speed, back-off modifier, knock-back force scale, and the hit counts.
BOT_TUNING = {
    "Default": {"walkSpeed": 9, "impactWalfModifier": 1.3, "force": 1.0},
    "Giant": {"walkSpeed": 6, "impactWalfModifier": 0.8, "force": 1.6, "maxHitCount": 4},
    "HulkWithGun": {"walkSpeed": 0, "impactWalfModifier": 1.0, "force": 1.5},
    "Ninja": {"walkSpeed": 11, "impactWalfModifier": 1.3, "force": 0.9},
    "HoldingHostage": {"walkSpeed": 0, "impactWalfModifier": 1.0, "force": 1.1},
    "BotInBike": {"walkSpeed": 14, "impactWalfModifier": 1.0, "force": 1.2},
}

# Every body part an arrow can reach: (forceFactor for a bot of mass 100, pinWeight,
# rePinSpeed, rebalancingTime, yForceFactor). Light parts take a smaller force, as their
# bodies are lighter; the head snaps back hardest.
BOT_HIT_CONFIGS = [
    ("Head", 60000, 0.1, 0.45, 3.0, 0.35),
    ("Spine1", 150000, 0.08, 0.45, 3.2, 0.3),
    ("Hips", 130000, 0.1, 0.45, 3.4, 0.25),
    ("LeftArm", 26000, 0.3, 0.5, 2.4, 0.2),
    ("LeftForeArm", 19000, 0.35, 0.55, 2.2, 0.2),
    ("RightArm", 26000, 0.3, 0.5, 2.4, 0.2),
    ("RightForeArm", 19000, 0.35, 0.55, 2.2, 0.2),
    ("LeftUpLeg", 70000, 0.2, 0.4, 3.0, 0.35),
    ("LeftLeg", 48000, 0.25, 0.45, 2.8, 0.4),
    ("RightUpLeg", 70000, 0.2, 0.4, 3.0, 0.35),
    ("RightLeg", 48000, 0.25, 0.45, 2.8, 0.4),
]


def write_bot_assets(w):
    """The looks swapped in on death, freezing and burning, the shattered-ice figure a
    broken frozen bot leaves, and the bomb the gun bot fires."""
    looks = {BOT_DEAD: ("Lit", "#77777E"), BOT_FROST: ("Lit", "#8ED8FF"), BOT_ICE: ("Lit", "#D2F1FF"),
             BOT_BURNT: ("Lit", "#3B2B23")}
    for name, (shader, colour) in sorted(looks.items()):
        asset = {"asset": "Material", "shader": shader, "colors": [{"name": "_Color", "value": colour}]}
        if name == BOT_FROST:
            asset["floats"] = [{"name": "_Glossiness", "value": 0.6}]
        w.write("templates/materials/%s.json" % name, asset)
    # Ice chunks roughly where a standing figure's parts are; on the Ignore Raycast layer, so
    # neither the hero's sight nor a bot's ground probe stops at them.
    chunks = [("Head", (0, 16.2, 0), (2.4, 2.4, 2.4), (12, 30, 5)),
              ("Chest", (0, 12.4, 0), (3.2, 3.6, 2.0), (0, 8, 0)),
              ("Belly", (0, 9.4, 0.1), (2.8, 2.4, 1.8), (4, -10, 3)),
              ("LeftArm", (-2.4, 12.0, 0), (1.0, 3.4, 1.0), (0, 0, 12)),
              ("RightArm", (2.4, 12.0, 0), (1.0, 3.4, 1.0), (0, 0, -12)),
              ("LeftHand", (-2.7, 8.8, 0.2), (1.0, 2.6, 1.0), (6, 20, 4)),
              ("RightHand", (2.7, 8.8, 0.2), (1.0, 2.6, 1.0), (-6, -20, -4)),
              ("LeftThigh", (-0.9, 6.2, 0), (1.5, 3.6, 1.5), (0, 15, 3)),
              ("RightThigh", (0.9, 6.2, 0), (1.5, 3.6, 1.5), (0, -15, -3)),
              ("LeftShin", (-0.9, 2.2, 0.1), (1.2, 3.8, 1.2), (3, 40, 0)),
              ("RightShin", (0.9, 2.2, 0.1), (1.2, 3.8, 1.2), (-3, -40, 0))]
    pieces = []
    for name, pos, size, rot in chunks:
        piece = box_piece(name, BOT_ICE, pos, size, collider=BOX)
        piece["rotation"] = list(rot)
        piece["layer"] = 2
        piece["components"].append({"type": "RigidBody", "mass": 6, "angularDrag": 0.5})
        pieces.append(piece)
    w.write(T_FROST_BREAK, {"template": {"name": "FrostBreak", "components": [{"type": "FrozenBot"}],
                                         "children": pieces}})
    bomb = box_piece("BulletBomb", "top_black", (0, 0, 0), (2.2, 2.2, 2.2), "Explosive", BALL, "Sphere")
    bomb["components"].append({"type": "RigidBody", "mass": 5, "angularDrag": 1})
    # An arrow sets it off: the blast reaches the bots around it, the gunner first.
    bomb["components"].append({"type": "Explosive", "impactRange": 30, "explosiveType": "BulletBomb",
                               "particleOnExplosion": "templates/effects/explosive_arrow_hit.json"})
    w.write(T_BULLET_BOMB, {"template": bomb})


def mesh_box():
    """A unit box as a mesh collider: a dismantling vehicle's pieces must be mesh colliders."""
    v = [[x, y, z] for x in (-0.5, 0.5) for y in (-0.5, 0.5) for z in (-0.5, 0.5)]
    t = [0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1, 2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3]
    return {"type": "MeshCollider", "vertices": v, "triangles": t}


def find_node(node, node_id):
    if node.get("id") == node_id:
        return node
    for child in node.get("children", []):
        found = find_node(child, node_id)
        if found:
            return found
    return None


def complete_bot(root, bot_type, bulk):
    """Fills in a bot template's tuning and its type's extras (the gun bot's gun, the
    rider's vehicle)."""
    tune = BOT_TUNING[bot_type]
    bot = root["components"][0]
    assert bot["type"] == "Bot"
    bot["m_Head"] = bot.pop("head")
    bot["spine"] = "#" + bone_id("Spine1")
    bot["walkSpeed"] = tune["walkSpeed"]
    bot["impactWalfModifier"] = tune["impactWalfModifier"]
    bot["maxHitCount"] = tune.get("maxHitCount", 3)
    bot["maxHitInHeadCount"] = 1
    bot["layers"] = BOT_GROUND_LAYERS
    k = tune["force"] * bulk  # forces scale with the body's mass (100 x bulk)
    bot["bodyPartToHitConfigs"] = [
        {"bodyPartName": part, "hitConfig": {"forceFactor": round(force * k), "pinWeight": pin, "rePinSpeed": repin,
                                             "rebalancingTime": rebalance, "yForceFactor": up}}
        for part, force, pin, repin, rebalance, up in BOT_HIT_CONFIGS]
    bot["deadMaterial"] = mat(BOT_DEAD)
    bot["frostMaterial"] = mat(BOT_FROST)
    bot["iceMaterial"] = mat(BOT_ICE)
    bot["hitWithExplosionMaterial"] = mat(BOT_BURNT)
    bot["gameObjectToApplyDeadMaterial"] = "man-swimsuit"
    bot["materialIndexesToChangeOnKill"] = [SKIN, TOP, BOTTOM]
    bot["materialIndexesToChangeOnIceHit"] = [SKIN, TOP, BOTTOM]
    bot["materialIndexesToChangeOnExplosiveHit"] = [TOP]
    bot["frostBreakObject"] = T_FROST_BREAK
    anim = root["children"][0]
    assert anim["name"] == "CharacterAnim"
    if bot_type == "HulkWithGun":
        gun = find_node(root, "gun")
        gun.setdefault("children", []).append({"name": "Muzzle", "id": "gun_muzzle", "position": [0, 0, 0.6]})
        root["components"].append({"type": "BotGun", "bulletBombTemplate": T_BULLET_BOMB, "bombOffset": [0, 0, 0],
                                   "gun": "#gun_muzzle", "startingY": 0})
        anim["components"].append({"type": "BotAnim"})
    if bot_type == "BotInBike":
        bike = find_node(root, "bike")
        for piece in bike["children"]:
            piece["components"] = [mesh_box() if c["type"].endswith("Collider") else c for c in piece["components"]]
        root["components"].append({"type": "BotBike", "bike": "#bike", "shouldDismantle": True})


def write_bots(w):
    write_bot_assets(w)
    for stem, (bot_type, height, bulk, looks) in sorted(BOT_LOOKS.items()):
        s = height / 18.0
        extras = []
        root_children = []
        if bot_type == "HulkWithGun":
            extras.append(("RightHand", box_piece("Gun", "metal", (0, -1.2 * s, 1.6 * s), (1.0 * s, 1.2 * s, 4 * s),
                                                  node_id="gun")))
        if bot_type == "Ninja":
            extras.append(("LeftForeArm", box_piece("Shield", "shield", (-0.4 * s, -1.6 * s, 1.4 * s),
                                                    (0.6 * s, 7 * s, 5 * s), "Shield", BOX)))
        if bot_type == "BotInBike":
            root_children.append({"name": "Bike", "id": "bike", "children": [
                box_piece("Frame", "bike", (0, 4.5, 0), (2.5, 3, 12), "BotVehicle", BOX),
                box_piece("FrontWheel", "bike", (0, 3, 5.5), (1.2, 6, 6), "BotVehicle", BALL, "Sphere"),
                box_piece("BackWheel", "bike", (0, 3, -5.5), (1.2, 6, 6), "BotVehicle", BALL, "Sphere"),
                box_piece("Handlebar", "metal", (0, 9, 4.5), (6, 0.6, 0.6)),
            ]})
        anim = character_anim("anim/controllers/bot.json", height, bulk, looks, extras)
        if bot_type == "BotInBike":
            anim["position"] = [0, 3, 0]  # seated on the frame
        seat = (0, 3, 0) if bot_type == "BotInBike" else (0, 0, 0)
        root = {"name": "Bot", "components": [
            {"type": "Bot", "botType": bot_type, "hip": "#" + bone_id("Hips"), "head": "#" + bone_id("Head")}],
            "children": [anim] + root_children + [puppet_node(height, bulk, "Puppet", seat, 100 * bulk)]}
        complete_bot(root, bot_type, bulk)
        if bot_type == "HoldingHostage":
            add_hostage_spawner(root)
        w.write("templates/bots/%s.json" % stem, {"template": on_character_layer(root)})

    write_hostages(w)



# ----------------------------------------------------------------------------------------
# Hostages: a chained one (the section lists it) and a held one (its holder spawns it)

T_HOSTAGE = "templates/hostages/hostage.json"
T_HOSTAGE_HELD = "templates/hostages/hostage_held.json"
HOSTAGE_LOOKS = ("skin_light", "top_white", "bottom_denim")
# Where a holder keeps its hostage (a world offset): in front of it toward the hero and under
# its raised arm, leaving its head and chest open and the way of arrows at them clear of the
# hostage even once it throws its arms up.
HELD_HOSTAGE_OFFSET = [5.5, 0, -2.5]
# The chain runs from a post at the hostage's side (its local -x, the hero's right once the
# hostage faces him) to a shackle round its waist; the links hang on hinges from the post.
CHAIN_POST_X = -7.0
CHAIN_Y = 10.0
CHAIN_LINKS = 4


def help_sign():
    """The sign over a waiting hostage, bobbing up and down."""
    return {"name": "Help", "id": "help", "position": [0, 23, 0],
            "components": [{"type": "MoveOnPath", "wayPoints": [[0, 24.5, 0], [0, 23, 0]], "duration": 0.9,
                            "ease": "InOutSine", "loop": True}],
            # The mark on both faces: it reads from the hero whichever way the hostage turns.
            "children": [box_piece("Sign", "top_white", (0, 0, 0), (6, 6, 0.5)),
                         box_piece("Mark", "top_red", (0, 0.8, 0), (1.1, 3.0, 0.7)),
                         box_piece("Dot", "top_red", (0, -1.8, 0), (1.1, 1.0, 0.7))]}


def help_anchor():
    """The sign hangs from an anchor that PuppetFollow keeps level with the hostage's hips, so
    it stays over her as her body moves."""
    return {"name": "HelpAnchor",
            "components": [{"type": "PuppetFollow", "followTarget": "#" + bone_id("Hips"), "ShouldFollow": True}],
            "children": [help_sign()]}


def tutorial_hand():
    """The hand that points at the chain once no attacker is left; hidden until then."""
    x = CHAIN_POST_X * 0.55
    return {"name": "OnBoardingHand", "id": "hand", "active": False, "position": [x, CHAIN_Y + 6, -2.0],
            "components": [{"type": "MoveOnPath", "wayPoints": [[x, CHAIN_Y + 4.5, -2.0], [x, CHAIN_Y + 6, -2.0]],
                            "duration": 0.5, "ease": "InOutSine", "loop": True}],
            "children": [tapping_gesture([box_piece("Palm", "top_yellow", (0, 1.6, 0), (2.2, 2.4, 1.0)),
                                          box_piece("Finger", "top_yellow", (0, -0.6, 0), (0.7, 2.4, 0.7)),
                                          box_piece("Cuff", "top_blue", (0, 3.3, 0), (2.4, 1.0, 1.2))])]}


# The hand, seen from the hero far down the path, is drawn larger than life in the yellow of
# the start hint's pointer, and presses in and out like a finger tapping the chain.
HAND_SIZE = 2.4
HAND_PRESSED = 1.9


def tapping_gesture(parts):
    return {"name": "Gesture", "scale": [HAND_SIZE] * 3, "components": [
        {"type": "ScaleTween", "duration": 0.35, "targetScale": [HAND_PRESSED] * 3, "loop": True,
         "ease": "InOutSine"}], "children": parts}


def hostage_chain():
    """The chain object: its trigger collider takes the arrow; the shackle and lock (hinged,
    direct children) are what breaks; the strand of links hinged to the post and to each
    other swings loose."""
    inner = -1.9  # the shackle's side of the strand
    step = (inner - CHAIN_POST_X) / CHAIN_LINKS
    links = []
    for i in range(CHAIN_LINKS):
        x = CHAIN_POST_X + step * (i + 0.5)
        # Each link hangs on its post-side end: the rotation below turns the link's local y
        # toward the post.
        hinge = {"type": "HingeJoint", "anchor": [0, 0.5, 0], "axis": [0, 0, 1]}
        if i > 0:
            hinge["connectedBody"] = "#chain_link%d" % (i - 1)
        link = box_piece("Link%d" % i, "metal", (x, CHAIN_Y, 0), (1.0, 1.0, 1.0), shape="Cylinder",
                         node_id="chain_link%d" % i)
        link["rotation"] = [0, 0, 90]
        link["scale"] = [1.1, round(abs(step) * 0.55, 3), 1.1]
        link["components"] += [{"type": "SphereCollider", "radius": 0.5},
                               {"type": "RigidBody", "mass": 4, "angularDrag": 0.4, "kinematic": True}, hinge]
        links.append(link)
    def shackle(name, material, pos, size):
        piece = box_piece(name, material, pos, size)
        piece["components"] += [{"type": "RigidBody", "mass": 2, "kinematic": True},
                                {"type": "HingeJoint", "connectedBody": "#chain_link%d" % (CHAIN_LINKS - 1),
                                 "anchor": [0, 0, 0], "axis": [0, 0, 1]}]
        return piece
    span = inner - CHAIN_POST_X
    return {"name": "Chain", "tag": "HostageChain", "components": [
        {"type": "HostageChain", "hostage": "#hostage"},
        {"type": "BoxCollider", "trigger": True, "centre": [r3([CHAIN_POST_X + span / 2.0])[0], CHAIN_Y, 0],
         "size": [round(span + 0.6, 3), 3.2, 3.0]}],
        "children": [
            {"name": "Strand", "children": links},
            shackle("Shackle", "metal", (0, CHAIN_Y - 0.6, 0), (4.0, 1.1, 3.0)),
            shackle("Lock", "top_yellow", (inner - 0.2, CHAIN_Y - 0.6, 0), (1.0, 1.4, 1.4)),
            box_piece("Post", "deck_dark", (CHAIN_POST_X - 0.9, 6.5, 0), (1.8, 13, 1.8), "Wall", CYL, "Cylinder")]}


def hostage_template(hostage_type):
    chained = hostage_type == "TiedWithChain"
    hostage = {"type": "Hostage", "animator": "#character_anim", "puppet": "#hostage_puppet",
               "hostageType": hostage_type, "helpObject": "#help"}
    if chained:
        hostage["onBoardingHand"] = "#hand"
    puppet = puppet_node(17, 0.95, "HostagePuppet", (0, 0, 0), 60)
    puppet["id"] = "hostage_puppet"
    children = [character_anim("anim/controllers/hostage.json", 17, 0.95, HOSTAGE_LOOKS), help_anchor(), puppet]
    if chained:
        children += [tutorial_hand(), hostage_chain()]
    # The volume a bot's body must enter to kill the hostage: its own figure, a little wider.
    # It is for the bots' bodies only: on the Ignore Raycast layer, taps and arrows aim past
    # it at the chain or the figure inside.
    return {"name": "Hostage", "id": "hostage", "layer": 2, "components": [
        hostage, {"type": "BoxCollider", "trigger": True, "centre": [0, 8.5, 0], "size": [5, 17, 4]}],
        "children": children}


def write_hostages(w):
    w.write(T_HOSTAGE, {"template": on_character_layer(hostage_template("TiedWithChain"))})
    w.write(T_HOSTAGE_HELD, {"template": on_character_layer(hostage_template("HeldByBot"))})


def add_hostage_spawner(root):
    root["components"].append({"type": "HostageSpawner", "hostageTemplate": T_HOSTAGE_HELD,
                               "hostagePosition": HELD_HOSTAGE_OFFSET})

# ----------------------------------------------------------------------------------------
# Section shapes

THICK = 10  # deck thickness
# Every path runs at this height or above it, and every section starts and ends at it: the
# game puts the water 15 below the lowest path point (at 7.5 - 15 when it does not generate
# the level), so the sea lies at WATER_Y in every level, generated or not, and sections
# join in any order without a step (generation only ever lifts a section that starts below
# 0, so a section that ended lower than it started would leave a step behind it).
PATH_BASE = 7.5
WATER_Y = PATH_BASE - 15
# Scenery that reaches down to the sea goes this far under it.
SEA_FOOTING = WATER_Y - 5
# Landing decks at both ends of every section: the generator shifts nearly parallel sections
# up to 70 sideways, and the path crosses half of that shift over each of the two decks
# that meet at the joint, so each deck reaches 35 to either side plus the hero and a margin.
LANDING_WIDTH = 100
LANDING_LENGTH = 20


class Shape:
    """A walkable polyline with a width per stretch, turned into platform pieces."""

    def __init__(self, name, length, pool_safe=None):
        self.name = name
        self.length = length
        self.nodes = []  # (x, y, z, width, kind) ; kind of the stretch that ends at the node
        self.elements = []
        self.islands = []
        self.scenery = []

    # Heights are given above PATH_BASE.
    def start(self, x, y, width=40):
        self.nodes.append((x, PATH_BASE + y, -self.length / 2.0, width, "start"))
        return self

    def to(self, x, y, z, width=40, kind="deck"):
        self.nodes.append((x, PATH_BASE + y, z, width, kind))
        return self

    def end(self, x, y, width=40, kind="deck"):
        self.nodes.append((x, PATH_BASE + y, self.length / 2.0, width, kind))
        return self

    # -- derived
    def first(self):
        return self.nodes[0][:3]

    def last(self):
        return self.nodes[-1][:3]

    def pool_safe(self):
        """Joins any other section without a step, at the height the water is set for."""
        return (abs(self.first()[1] - PATH_BASE) < 1e-6 and abs(self.last()[1] - PATH_BASE) < 1e-6
                and self.lowest() >= PATH_BASE - 1e-6)

    def lowest(self):
        return min(n[1] for n in self.nodes)

    def highest(self):
        return max(n[1] for n in self.nodes)

    def arc(self):
        """Cumulative arc lengths of the nodes (horizontal and vertical)."""
        out = [0.0]
        for a, b in zip(self.nodes, self.nodes[1:]):
            out.append(out[-1] + math.dist(a[:3], b[:3]))
        return out

    def at(self, fraction):
        """Point, direction (unit, horizontal) and width at a fraction of the path's length."""
        arcs = self.arc()
        target = fraction * arcs[-1]
        for i in range(1, len(arcs)):
            if arcs[i] >= target or i == len(arcs) - 1:
                a, b = self.nodes[i - 1], self.nodes[i]
                seg = arcs[i] - arcs[i - 1]
                t = 0 if seg == 0 else (target - arcs[i - 1]) / seg
                t = max(0.0, min(1.0, t))
                p = [a[k] + (b[k] - a[k]) * t for k in range(3)]
                dx, dz = b[0] - a[0], b[2] - a[2]
                h = math.hypot(dx, dz) or 1
                return p, (dx / h, dz / h), b[3]
        raise AssertionError("unreachable")

    def path_points(self):
        """Points every ~20 units along the polyline, ends pulled 4 units in so the last
        point of one section and the first of the next never coincide."""
        pts = []
        arcs = self.arc()
        total = arcs[-1]
        step_count = max(2, int(round(total / 20.0)))
        inset = 4.0 / total
        for i in range(step_count + 1):
            f = inset + (1 - 2 * inset) * i / step_count
            p, _, _ = self.at(f)
            pts.append(p)
        # Keep the interior corners themselves, so the spline follows the bends closely.
        for k in range(1, len(self.nodes) - 1):
            pts.append(list(self.nodes[k][:3]))
        pts.sort(key=lambda p: self._arc_of(p))
        dedup = []
        for p in pts:
            if not dedup or math.dist(dedup[-1], p) > 3:
                dedup.append(p)
        return [{"point": r3(p)} for p in dedup]

    def _arc_of(self, p):
        best, best_d = 0, 1e18
        arcs = self.arc()
        for i, (a, b) in enumerate(zip(self.nodes, self.nodes[1:])):
            ab = [b[k] - a[k] for k in range(3)]
            l2 = sum(c * c for c in ab) or 1
            t = max(0.0, min(1.0, sum((p[k] - a[k]) * ab[k] for k in range(3)) / l2))
            q = [a[k] + ab[k] * t for k in range(3)]
            d = math.dist(p, q)
            if d < best_d - 1e-9:
                best_d, best = d, arcs[i] + t * math.sqrt(l2)
        return best

    def build_elements(self):
        els = []
        nodes = self.nodes
        for i in range(1, len(nodes)):
            a, b = nodes[i - 1], nodes[i]
            kind = b[4]
            dx, dy, dz = b[0] - a[0], b[1] - a[1], b[2] - a[2]
            h = math.hypot(dx, dz)
            length = math.sqrt(h * h + dy * dy)
            yaw = math.degrees(math.atan2(dx, dz))
            pitch = -math.degrees(math.atan2(dy, h))  # positive X pitches the front down
            width = b[3]
            mid = [(a[k] + b[k]) / 2 for k in range(3)]
            if kind == "island":
                continue  # islands are placed as round pads below
            thick = 3 if kind == "bridge" else THICK
            # Lower the piece along its own (tilted) up axis, so the middle of its top face
            # is on the path and the face ends at the nodes, not short of them.
            sp, cp = math.sin(math.radians(pitch)), math.cos(math.radians(pitch))
            hx, hz = (dx / h, dz / h) if h > 0 else (0.0, 1.0)
            centre = [mid[0] - thick / 2.0 * hx * sp, mid[1] - thick / 2.0 * cp, mid[2] - thick / 2.0 * hz * sp]
            template = {"deck": T_PLATFORM, "dark": T_PLATFORM_DARK, "bridge": T_BRIDGE}.get(kind, T_PLATFORM)
            if abs(dy) > 0.5:
                template = T_RAMP if kind != "bridge" else T_BRIDGE
            # Pieces run a unit past a corner to close the seam, except where the slope
            # changes: there the extension would stand above the next piece as a lip and
            # hide a bot below from the hero coming over the edge.
            ext_a, ext_b = self.corner_overlap(i - 1), self.corner_overlap(i)
            shift = (ext_b - ext_a) / 2.0
            along = (hx * cp, -sp, hz * cp)  # the piece's forward axis
            centre = [centre[k] + along[k] * shift for k in range(3)]
            els.append(element(template, centre, (pitch, yaw, 0), (width, thick, length + ext_a + ext_b)))
            if kind == "bridge":
                # rope rails on both sides, posts at the ends
                nx, nz = math.cos(math.radians(yaw)), -math.sin(math.radians(yaw))
                for side in (-1, 1):
                    off = side * (width / 2.0 + 0.8)
                    rail = [mid[0] + nx * off, mid[1] + 3.5, mid[2] + nz * off]
                    els.append(element(T_RAIL, rail, (90 + pitch, yaw, 0), (0.6, length / 2.0, 0.6)))
                    for end in (a, b):
                        post = sea_post(end[0] + nx * off, end[2] + nz * off, end[1] + 4, 0.75)
                        post["template"] = T_ROPE_POST
                        els.append(post)
        # Pads at interior corners hide the seams between pieces.
        for k in range(1, len(nodes) - 1):
            n = nodes[k]
            if nodes[k][4] == "island" or nodes[k + 1][4] == "island":
                continue
            w_ = max(n[3], nodes[k + 1][3])
            if nodes[k][4] == "bridge" and nodes[k + 1][4] == "bridge":
                continue
            slope = max(abs(stretch_slope(nodes[k - 1], n)), abs(stretch_slope(n, nodes[k + 1])))
            if slope > 0 and not self.bends_at(k):
                continue  # a straight change of slope: the ramp pieces overlap, no seam to hide
            if slope > 0:
                # A small pad where a ramp turns, or it would stand above the lower ramp
                # (and hide a bot beyond it).
                w_ = max(6.0, min(w_, 0.6 / slope))
            els.append(element(T_PLATFORM, (n[0], n[1] - THICK / 2.0, n[2]), (0, 0, 0), (w_, THICK, w_)))
        els.extend(self.landing_decks())
        for (x, y, z, diameter) in self.islands:
            els.append(element(T_ISLAND, (x, PATH_BASE + y - 12, z), (0, 0, 0), (diameter, 12, diameter)))
        # Raised decks stand on pillars down into the water.
        for i in range(1, len(nodes)):
            a, b = nodes[i - 1], nodes[i]
            for f in (0.25, 0.75):
                p = [a[k] + (b[k] - a[k]) * f for k in range(3)]
                top = p[1] - (3 if b[4] == "bridge" else THICK)
                if math.dist(a[:3], b[:3]) > 50 and b[4] != "island":
                    for side in (-1, 1):
                        off = side * (b[3] / 2.0 - 3)
                        els.append(sea_post(p[0] + off, p[2], top, 2.5))
        els.extend(self.scenery)
        return els

    def corner_overlap(self, k):
        if k <= 0 or k >= len(self.nodes) - 1 or self.bends_at(k):
            return 1.0
        a, n, b = self.nodes[k - 1], self.nodes[k], self.nodes[k + 1]
        # In a hollow the extensions stay under the other piece; over a crest they would not.
        return 1.0 if stretch_slope(n, b) > stretch_slope(a, n) - 1e-6 else 0.0

    def bends_at(self, k):
        """Whether the path turns sideways at node k."""
        if k <= 0 or k >= len(self.nodes) - 1:
            return False
        a, n, b = self.nodes[k - 1], self.nodes[k], self.nodes[k + 1]
        return abs(math.atan2(n[0] - a[0], n[2] - a[2]) - math.atan2(b[0] - n[0], b[2] - n[2])) > 1e-3

    def landing_decks(self):
        """A wide deck at each end, where the generator's sideways shifts are walked across."""
        out = []
        for node, z in ((self.nodes[0], -self.length / 2.0 + LANDING_LENGTH / 2.0),
                        (self.nodes[-1], self.length / 2.0 - LANDING_LENGTH / 2.0)):
            out.append(element(T_PLATFORM, (node[0], node[1] - THICK / 2.0, z), (0, 0, 0),
                               (LANDING_WIDTH, THICK, LANDING_LENGTH)))
        return out

    def rocks(self, rng, count):
        """Rocks in the sea beside the path, sitting on the sea bed whatever the path's height."""
        for _ in range(count):
            p, d, width = self.at(rng.uniform(0.12, 0.88))
            side = -1 if rng.next() & 1 else 1
            off = side * (width / 2.0 + rng.uniform(10, 30))
            nx, nz = d[1], -d[0]
            size = rng.uniform(8, 20)
            # The scaled sphere is 0.8 size high: a third of it stays under water.
            self.scenery.append(element(T_ROCK, (p[0] + nx * off, WATER_Y + size * 0.13, p[2] + nz * off),
                                        (rng.uniform(0, 40), rng.uniform(0, 360), 0),
                                        (size, size * 0.8, size * 1.1)))
        return self

    def bounds(self):
        xs = [n[0] for n in self.nodes]
        return r3([max(xs) - min(xs) + 60, self.highest() - self.lowest() + 40, self.length])


def stretch_slope(a, b):
    return (b[1] - a[1]) / (math.hypot(b[0] - a[0], b[2] - a[2]) or 1)


def element(template, pos, rot, scale):
    return {"template": template, "localPosition": r3(pos), "localRotation": r3(rot), "localScale": r3(scale)}


def sea_post(x, z, top, radius):
    """A pillar (the unit cylinder is 2 high) from under the sea up to top."""
    half = (top - SEA_FOOTING) / 2.0
    return element(T_PILLAR, (x, SEA_FOOTING + half, z), (0, 0, 0), (radius * 2, half, radius * 2))


def check_shapes(shapes):
    """Every section joins every other without a step, over landing decks that reach the
    joint, and its first and last stretches run along +Z past the landing decks."""
    for shape in shapes.values():
        assert shape.pool_safe(), (shape.name, shape.first(), shape.last(), shape.lowest())
        for a, b in (shape.nodes[:2], shape.nodes[-2:]):
            assert abs(a[1] - b[1]) < 1e-6 and b[2] - a[2] >= LANDING_LENGTH, (shape.name, a, b)


def make_shapes():
    S = {}

    def add(shape, rocks=3):
        S[shape.name] = shape.rocks(Lcg(len(S) + 7), rocks)
        return shape

    L = 140
    add(Shape("start_pad", L).start(0, 0, 50).end(0, 0, 50), 2)
    add(Shape("finish_pad", 200).start(0, 0, 50).end(0, 0, 60), 2)
    add(Shape("straight_short", 170).start(0, 0).end(0, 0))
    add(Shape("straight_medium", 250).start(0, 0).end(0, 0, 40, "dark"))
    add(Shape("straight_long", 360).start(0, 0).to(0, 0, 0, 44).end(0, 0), 5)
    add(Shape("bend_left", 270).start(0, 0).to(0, 0, -70).to(-45, 0, 70).end(-45, 0))
    add(Shape("bend_right", 270).start(0, 0).to(0, 0, -70).to(45, 0, 70).end(45, 0))
    add(Shape("wide_bend_left", 380).start(0, 0).to(0, 0, -130).to(-35, 0, -30).to(-85, 0, 110).end(-85, 0), 5)
    add(Shape("wide_bend_right", 380).start(0, 0).to(0, 0, -130).to(35, 0, -30).to(85, 0, 110).end(85, 0), 5)
    add(Shape("s_curve_left", 330).start(0, 0).to(0, 0, -120).to(-40, 0, -20).to(-40, 0, 30).to(-20, 0, 120)
        .end(-20, 0))
    add(Shape("s_curve_right", 330).start(0, 0).to(0, 0, -120).to(40, 0, -20).to(40, 0, 30).to(20, 0, 120)
        .end(20, 0))
    add(Shape("zigzag", 380).start(0, 0).to(0, 0, -150).to(30, 0, -60).to(-30, 0, 50).to(0, 0, 150).end(0, 0), 5)
    # Height changes stay inside a section: every path starts and ends at the base height
    # and never goes below it (see PATH_BASE).
    add(Shape("climb_ramp", 270).start(0, 0).to(0, 0, -60).to(0, 15, 30, 36).to(0, 15, 70)
        .to(0, 0, 115, 36).end(0, 0))
    add(Shape("climb_steps", 320).start(0, 0).to(0, 0, -120).to(0, 8, -80, 36).to(0, 8, -45)
        .to(0, 16, -5, 36).to(0, 16, 60).to(0, 0, 130, 36).end(0, 0))
    add(Shape("drop_ramp", 270).start(0, 0).to(0, 0, -115).to(0, 15, -70, 36).to(0, 15, -30)
        .to(0, 0, 60, 36).end(0, 0))
    add(Shape("drop_steps", 320).start(0, 0).to(0, 0, -130).to(0, 16, -60, 36).to(0, 16, 5)
        .to(0, 8, 45, 36).to(0, 8, 80).to(0, 0, 120, 36).end(0, 0))
    add(Shape("hill", 320).start(0, 0).to(0, 0, -110).to(0, 16, -30, 36).to(0, 16, 30).to(0, 0, 110, 36)
        .end(0, 0))
    add(Shape("dip", 320).start(0, 0).to(0, 0, -120).to(0, 10, -80, 36).to(0, 10, -50).to(0, 3, -20, 36)
        .to(0, 3, 20).to(0, 10, 50, 36).to(0, 10, 80).to(0, 0, 120, 36).end(0, 0))
    add(Shape("ramp_bend_right", 320).start(0, 0).to(0, 0, -100).to(30, 7.5, 0, 36).to(50, 15, 70, 36)
        .to(50, 15, 100).to(50, 0, 135, 36).end(50, 0))
    add(Shape("ramp_bend_left", 320).start(0, 0).to(0, 0, -100).to(-30, 7.5, 0, 36).to(-50, 15, 70, 36)
        .to(-50, 15, 100).to(-50, 0, 135, 36).end(-50, 0))
    add(Shape("drop_bend_left", 320).start(0, 0).to(0, 0, -135).to(0, 15, -90, 36).to(-30, 7.5, 10, 36)
        .to(-50, 0, 110, 36).end(-50, 0))
    add(Shape("narrow_bridge", 260).start(0, 0, 44).to(0, 0, -70, 44).to(0, 0, 70, 12, "bridge").end(0, 0, 44), 4)
    add(Shape("long_narrow_bridge", 380).start(0, 0, 44).to(0, 0, -140, 44).to(0, 0, 140, 11, "bridge")
        .end(0, 0, 44), 6)
    add(Shape("bridge_bend_left", 320).start(0, 0, 44).to(0, 0, -100, 44).to(-35, 0, 40, 12, "bridge")
        .to(-40, 0, 100, 12, "bridge").end(-40, 0, 44), 4)
    add(Shape("bridge_bend_right", 320).start(0, 0, 44).to(0, 0, -100, 44).to(35, 0, 40, 12, "bridge")
        .to(40, 0, 100, 12, "bridge").end(40, 0, 44), 4)
    isl2 = Shape("islands_two", 330).start(0, 0, 40).to(0, 0, -135, 40).to(0, 0, -55, 60, "island") \
        .to(10, 0, 40, 12, "bridge").to(10, 0, 115, 60, "island").end(10, 0, 40)
    isl2.islands = [(0, 0, -95, 80), (10, 0, 80, 80)]
    add(isl2, 4)
    isl3 = Shape("islands_three", 400).start(0, 0, 40).to(0, 0, -170, 40).to(0, 0, -120, 50, "island") \
        .to(-30, 0, -40, 12, "bridge").to(-30, 0, 0, 50, "island").to(10, 0, 90, 12, "bridge") \
        .to(10, 0, 150, 50, "island").end(10, 0, 40)
    isl3.islands = [(0, 0, -135, 70), (-30, 0, -20, 70), (10, 0, 125, 76)]
    add(isl3, 6)
    arena = Shape("island_arena", 240).start(0, 0, 40).to(0, 0, -100, 40).to(0, 0, 100, 90, "island").end(0, 0, 40)
    arena.islands = [(0, 0, 0, 210)]  # the island reaches both ends of its stretch
    add(arena, 5)
    plaza = add(Shape("wide_plaza", 220).start(0, 0, 90).end(0, 0, 90), 3)
    del plaza
    ledge = Shape("cliff_ledge", 300).start(0, 0, 36).to(0, 0, -90, 36).to(-25, 0, 0, 30).to(-25, 0, 80, 30) \
        .end(-10, 0, 36)
    ledge.scenery.append(element(T_WALL, (12, SEA_FOOTING + 20, 0), (0, -8, 0), (12, 40, 180)))
    add(ledge, 3)
    detour = Shape("pillar_detour", 300).start(0, 0, 44).to(0, 0, -80, 44).to(22, 0, -20, 34).to(22, 0, 30, 34) \
        .to(0, 0, 90, 44).end(0, 0, 44)
    detour.scenery.append(element(T_PILLAR, (-14, SEA_FOOTING + 25, 5), (0, 0, 0), (22, 25, 22)))
    add(detour, 3)
    add(Shape("climb_to_bridge", 340).start(0, 0, 40).to(0, 0, -130, 40).to(0, 15, -40, 36)
        .to(0, 15, 110, 12, "bridge").to(0, 0, 145, 36).end(0, 0, 44), 4)
    # Wide enough for the posts of the checkpoint's doors (56 apart, 5 thick) to stand on.
    add(Shape("checkpoint_plain", 180).start(0, 0, 72).end(0, 0, 72), 2)
    add(Shape("checkpoint_camp", 220).start(0, 0, 72).to(0, 0, 0, 80).end(0, 0, 72), 3)
    return S


# ----------------------------------------------------------------------------------------
# Bot loadouts: (fraction along the path, lateral offset, type, walk offset, wake distance)
# Hostages: (fraction, lateral, attacker indexes, rotation)

LOADOUTS = {
    "empty": dict(bots=[], minLevel=1, access=0),
    "solo": dict(bots=[(0.6, 0, "Default", 0, 120)], minLevel=1, access=0),
    "solo_walker": dict(bots=[(0.7, 4, "Default", -35, 140)], minLevel=1, access=0),
    "pair": dict(bots=[(0.35, -6, "Default", 0, 120), (0.8, 6, "Default", -30, 150)], minLevel=2, access=3),
    "trio": dict(bots=[(0.25, 0, "Default", 0, 120), (0.55, -8, "Default", -25, 140),
                       (0.85, 8, "Default", -25, 140)], minLevel=3, access=8),
    "giant": dict(bots=[(0.35, 0, "Default", 0, 120), (0.8, 0, "Giant", -30, 170)], minLevel=5, access=15),
    "gunner": dict(bots=[(0.4, -6, "Default", -20, 130), (0.82, 4, "HulkWithGun", 0, 220)], minLevel=7, access=25),
    "ninja": dict(bots=[(0.45, 0, "Ninja", -40, 160), (0.85, 6, "Default", 0, 120)], minLevel=9, access=35),
    "biker": dict(bots=[(0.88, 0, "BotInBike", -140, 230)], minLevel=11, access=45),
    "held": dict(bots=[(0.35, 6, "Default", -20, 130), (0.78, 0, "HoldingHostage", 0, 120)],
                 minLevel=4, access=55),
    "chained": dict(bots=[(0.55, -12, "Default", -20, 140), (0.92, 12, "Default", -30, 150)],
                    hostages=[(0.74, 0, [0, 1])], minLevel=4, access=70),
    "mixed_hard": dict(bots=[(0.22, 0, "Default", -25, 140), (0.52, -6, "Ninja", -40, 170),
                             (0.86, 6, "Giant", -30, 180)], minLevel=14, access=85),
    # Gunners stand their ground: the walker in front of them is the one who comes for the hero.
    "gunner_pair": dict(bots=[(0.22, 4, "Default", -20, 130), (0.45, -10, "HulkWithGun", 0, 230),
                              (0.85, 10, "HulkWithGun", 0, 230)],
                        minLevel=16, access=100),
    "chained_giant": dict(bots=[(0.5, -14, "Giant", -25, 170), (0.9, 10, "Ninja", -35, 170)],
                          hostages=[(0.72, 2, [0, 1])], minLevel=18, access=115),
    "held_biker": dict(bots=[(0.45, 0, "HoldingHostage", 0, 120), (0.9, 0, "BotInBike", -150, 240)],
                       minLevel=20, access=130),
}

# Which loadouts each shape carries (its variants are named shape_loadout).
SHAPE_LOADOUTS = {
    "straight_short": ["solo", "pair", "held"],
    "straight_medium": ["solo_walker", "pair", "trio", "gunner", "chained"],
    "straight_long": ["trio", "biker", "mixed_hard", "held_biker"],
    "bend_left": ["solo", "pair", "ninja"],
    "bend_right": ["solo", "pair", "giant"],
    "wide_bend_left": ["trio", "chained", "mixed_hard"],
    "wide_bend_right": ["trio", "held", "gunner_pair"],
    "s_curve_left": ["pair", "ninja"],
    "s_curve_right": ["pair", "giant"],
    "zigzag": ["trio", "chained_giant"],
    "climb_ramp": ["solo", "pair", "gunner"],
    "climb_steps": ["pair", "giant"],
    "drop_ramp": ["solo", "pair"],
    "drop_steps": ["pair", "ninja"],
    "hill": ["pair", "gunner"],
    "dip": ["pair", "trio"],  # no hostage up on a hump: it sees the hero from its feet
    "ramp_bend_right": ["pair", "ninja"],
    "ramp_bend_left": ["pair", "giant"],
    "drop_bend_left": ["solo", "trio"],
    "narrow_bridge": ["solo", "ninja", "held"],
    "long_narrow_bridge": ["pair", "biker", "chained"],
    "bridge_bend_left": ["pair", "gunner"],
    "bridge_bend_right": ["pair", "ninja"],
    "islands_two": ["pair", "gunner_pair", "chained"],
    "islands_three": ["trio", "mixed_hard", "chained_giant"],
    "island_arena": ["giant", "chained", "chained_giant"],
    "wide_plaza": ["trio", "held", "mixed_hard"],
    "cliff_ledge": ["pair", "gunner"],
    "pillar_detour": ["pair", "ninja", "held"],
    "climb_to_bridge": ["pair", "trio", "biker"],
}

PROPS = [T_CRATE, T_CRATE, T_GLASS, T_BARREL]


def sight_lines(shape, bots):
    """Floor-plan segments from each bot to the places on its section's path from which the
    hero must see it (his braking range: 75 to 130 from the bot, before it)."""
    lines = []
    for b in bots:
        pos = b["position"]
        f_bot = shape_fraction(shape, pos)
        for i in range(0, 41):
            f = f_bot * i / 40.0
            p, _, _ = shape.at(f)
            d = math.hypot(p[0] - pos[0], p[2] - pos[2])
            if 70 <= d <= 135 or (i == 0 and d < 135):
                lines.append(((pos[0], pos[2]), (p[0], p[2])))
    return lines


def walk_lines(shape, bots):
    """Floor-plan segments along which each bot walks to the hero: onto its path, then back
    along the path to the section's start. A pane there would stop the bot for good."""
    lines = []
    for b in bots:
        pos = b["position"]
        f_bot = shape_fraction(shape, pos)
        p, _, _ = shape.at(f_bot)
        lines.append(((pos[0], pos[2]), (p[0], p[2])))
        for i in range(20):
            a, _, _ = shape.at(f_bot * (20 - i) / 20.0)
            c, _, _ = shape.at(f_bot * (19 - i) / 20.0)
            lines.append(((a[0], a[2]), (c[0], c[2])))
    return lines


# A pane keeps this far from a bot's walk: half its length and a bot's width.
GLASS_WALK_CLEARANCE = 12.0


def shape_fraction(shape, pos):
    best, best_d = 0.0, 1e18
    for i in range(201):
        p, _, _ = shape.at(i / 200.0)
        d = math.hypot(p[0] - pos[0], p[2] - pos[2])
        if d < best_d:
            best, best_d = i / 200.0, d
    return best


def segment_distance(p, a, b):
    ax, az = b[0] - a[0], b[1] - a[1]
    l2 = ax * ax + az * az or 1.0
    t = max(0.0, min(1.0, ((p[0] - a[0]) * ax + (p[1] - a[1]) * az) / l2))
    return math.hypot(p[0] - a[0] - ax * t, p[1] - a[1] - az * t)


# How far each prop reaches on the deck from its centre, turned any way: half the diagonal of
# the largest crate (9 a side), of a pane (14 long) and of a barrel (5 wide).
PROP_FOOTPRINT = {T_CRATE: 9 * 0.71, T_GLASS: 7.1, T_BARREL: 3.6}
PROP_GAP = 1.0


def props_for(shape, rng, count, bots=(), hostages=()):
    """Crates, glass and barrels along the deck edges, never across a bot's or a hostage's
    sight of the hero (a prop there would hide it, and the hero would run past it)."""
    lines = sight_lines(shape, list(bots) + list(hostages))
    walks = walk_lines(shape, bots)
    total = shape.arc()[-1]
    # The next section's bots look back over the last stretch of this one.
    last = max(0.15, min(0.75, 1 - 85.0 / total))
    after_bots = [shape_fraction(shape, b["position"]) for b in bots]
    # Nothing in the 140 before a hostage: it sees from its feet, and the hero may come at it
    # from the side (a generated level shifts sections sideways), so its sight sweeps the deck.
    viewers = [shape_fraction(shape, v["position"]) * total for v in hostages]
    out = []
    placed = []  # (x, z, footprint radius) of the props so far: no two may share space
    for i in range(count):
        template = rng.choice(PROPS)
        radius = PROP_FOOTPRINT[template]
        for _attempt in range(12):
            if after_bots:  # just behind a bot, where it never stands between him and the hero
                f = after_bots[i % len(after_bots)] + rng.uniform(8, 30) / total
            else:
                f = rng.uniform(0.15, last)
            if f > last or any(0 < a - f * total <= 140 for a in viewers):
                continue
            p, d, width = shape.at(f)
            side = -1 if rng.next() & 1 else 1
            off = side * rng.uniform(width / 2.0 - 9, width / 2.0 - 5)
            nx, nz = d[1], -d[0]
            pos = [p[0] + nx * off, p[1], p[2] + nz * off]
            reach = 8.5 if template == T_GLASS else 7
            clear = all(math.hypot(pos[0] - x, pos[2] - z) > radius + r + PROP_GAP for x, z, r in placed)
            if template == T_GLASS:
                clear = clear and all(segment_distance((pos[0], pos[2]), a, b) > GLASS_WALK_CLEARANCE
                                      for a, b in walks)
            if clear and all(segment_distance((pos[0], pos[2]), a, b) > reach for a, b in lines):
                break
        else:
            continue  # no free place on this section: one prop fewer
        placed.append((pos[0], pos[2], radius))
        yaw = math.degrees(math.atan2(d[0], d[1]))
        if template == T_CRATE:
            size = rng.uniform(6, 9)
            pos[1] += size / 2
            out.append(element(template, pos, (0, yaw + rng.uniform(-20, 20), 0), (size, size, size)))
            if rng.next() % 3 == 0:  # a second crate stacked on top
                out.append(element(template, (pos[0], pos[1] + size, pos[2]),
                                   (0, yaw + rng.uniform(-30, 30), 0), (size * 0.8, size * 0.8, size * 0.8)))
        elif template == T_GLASS:  # a pane along the edge, like a railing
            out.append(element(template, (pos[0], pos[1] + 9, pos[2]), (0, yaw, 0), (0.6, 18, 14)))
        else:
            out.append(element(template, (pos[0], pos[1] + 4, pos[2]), (0, 0, 0), (5, 4, 5)))
    return out


HEAD_HEIGHT = {"Default": 15.6, "Giant": 26, "HulkWithGun": 18.2, "Ninja": 15.6, "HoldingHostage": 15.6,
               "BotInBike": 18.6}  # the head bone above the feet (a seated biker rides 3 up)


def path_height_at_arc(shape, a):
    """The path's height at an arc length; before the start it runs on at the start's height."""
    arcs = shape.arc()
    if a <= 0:
        return shape.nodes[0][1]
    p, _, _ = shape.at(min(1.0, a / arcs[-1]))
    return p[1]


def sees_approach(shape, f, lateral, head):
    """Whether a bot's head at fraction f sees the hero's feet from every place of his
    braking range (75 to 130 away, before the bot), over the decks in between."""
    total = shape.arc()[-1]
    a_bot = f * total
    p, d, _ = shape.at(f)
    nx, nz = d[1], -d[0]
    bot = (p[0] + nx * lateral, p[1] + head, p[2] + nz * lateral)
    first = shape.nodes[0]
    a = a_bot - 60
    while a > a_bot - 200:
        if a >= 0:
            q, _, _ = shape.at(a / total)
        else:
            q = [first[0], first[1], first[2] + a]
        dist = math.hypot(q[0] - bot[0], q[2] - bot[2])
        if 75 <= dist <= 130:
            for i in range(1, 40):
                t = i / 40.0  # from the hero toward the bot
                x = q[0] + (bot[0] - q[0]) * t
                z = q[2] + (bot[2] - q[2]) * t
                y = q[1] + (bot[1] - q[1]) * t
                if math.hypot(x - q[0], z - q[2]) < 3.5 and y >= q[1]:
                    continue  # inside the hero's body
                if y < path_height_at_arc(shape, a + (a_bot - a) * t) + 0.3:
                    return False
        a -= 1
    return True


def sighted_fraction(shape, f, lateral, bot_type):
    """f, or the nearest fraction from which the bot sees the hero coming (a bot behind a
    crest would be hidden, and the hero would run past it)."""
    head = HEAD_HEIGHT[bot_type]
    for k in range(0, 30):
        for g in ((f,) if k == 0 else (f + 0.01 * k, f - 0.01 * k)):
            if 0.15 <= g <= 0.95 and sees_approach(shape, g, lateral, head):
                return g
    raise AssertionError("no place on %s from which a %s bot sees the hero coming" % (shape.name, bot_type))


def make_variant(shape, loadout_name, rng, extra=None):
    lo = LOADOUTS[loadout_name]
    name = shape.name if loadout_name == "empty" and extra else "%s_%s" % (shape.name, loadout_name)
    bots = []
    for (f, lateral, bot_type, walk, wake) in lo["bots"]:
        f = sighted_fraction(shape, f, lateral, bot_type)
        p, d, width = shape.at(f)
        lateral = max(-width / 2.0 + 4, min(width / 2.0 - 4, lateral))
        nx, nz = d[1], -d[0]
        pos = [p[0] + nx * lateral, p[1], p[2] + nz * lateral]
        move = [0, 0, 0]
        if walk:
            # Walk back along the path toward the hero (never off the section's start).
            g = max(0.03, f + walk / shape.arc()[-1])
            q, _, _ = shape.at(g)
            move = [q[0] - pos[0] + nx * lateral * 0.5, q[1] - pos[1], q[2] - pos[2]]
        bots.append({"position": r3(pos), "botType": bot_type, "moveToPoint": r3(move),
                     "minHeroDistanceForBotMove": wake})
    hostages = []
    # A holding bot brings its own hostage (its HostageSpawner): the section lists only the
    # chained ones, so no hostage stands twice.
    for (f, lateral, attackers) in lo.get("hostages", []):
        p, d, width = shape.at(f)
        nx, nz = d[1], -d[0]
        hostages.append({"position": r3([p[0] + nx * lateral, p[1], p[2] + nz * lateral]),
                         "startingRotation": [0, 180, 0], "attackingBotIndexes": list(attackers)})
    elements = nine_slice_decks(shape.build_elements()) + zoning_placeholders(shape, name)
    if extra:
        elements = elements + extra
    variant = {
        "asset": "SectionVariant",
        "name": name,
        "bounds": shape.bounds(),
        "elements": elements,
        "pathPoints": shape.path_points(),
        "propElements": props_for(shape, rng, 1 + len(lo["bots"]) + (1 if shape.length > 300 else 0), bots,
                                  hostages)
        if loadout_name != "empty" else props_for(shape, rng, 1),
        "bots": bots,
        "levelAccess": lo["access"],
        "hostages": hostages,
    }
    return name, variant


# ----------------------------------------------------------------------------------------
# Zonings: every five levels the world changes (sky, fog, the bots' clothes, the props that
# the sections' placeholders turn into); palettes colour the shared materials when no
# zoning is available.

Z_GIANT = "zoning/placeholders/giant.json"
Z_OBSTACLE = "zoning/placeholders/obstacle.json"

# name, icon colours (disc, emblem), sky (top, horizon, bottom), fog colour and distances,
# clothes (top, bottom), giant props, obstacle props. A prop is a list of parts:
# (shape, material colour, local position, scale, rotation).
ZONINGS = [
    ("Lagoon", ("#38B6E8", "#FFE08A"), ("#2F86D6", "#BFE9FA", "#7CC7EC"), "#CDEBF7", 140, 620,
     ("#D23B3B", "#2A2A36"),
     [[("Cylinder", "#E8D39A", (0, 2, 0), (46, 4, 46), (0, 0, 0)),
       ("Cylinder", "#8A5A34", (0, 20, 0), (3, 16, 3), (0, 0, 8)),
       ("Sphere", "#3FAE4A", (3, 38, 0), (26, 10, 26), (0, 0, 0))],
      [("Sphere", "#7D8792", (0, 0, 0), (60, 48, 54), (0, 30, 0)),
       ("Sphere", "#4FA357", (0, 20, 0), (40, 16, 36), (0, 30, 0))]],
     [[("Cylinder", "#F05A4A", (0, 2, 0), (5, 3, 5), (0, 0, 0)),
       ("Sphere", "#FFFFFF", (0, 6, 0), (4, 4, 4), (0, 0, 0))]]),
    ("Canyon", ("#E0833A", "#FFF1C9"), ("#D86A3C", "#FFD59A", "#F2A765"), "#F4C58E", 120, 560,
     ("#2E6FD8", "#F1E4C6"),
     [[("Box", "#B4553A", (0, 20, 0), (50, 56, 40), (0, 20, 0)),
       ("Box", "#D98A55", (0, 50, 0), (54, 6, 44), (0, 20, 0))],
      [("Cylinder", "#4F8A3A", (0, 14, 0), (5, 18, 5), (0, 0, 0)),
       ("Cylinder", "#4F8A3A", (6, 20, 0), (3, 7, 3), (0, 0, 0)),
       ("Cylinder", "#C7A06A", (0, 0, 0), (22, 2, 22), (0, 0, 0))]],
     [[("Sphere", "#A9573B", (0, 0, 0), (12, 9, 10), (0, 40, 0))]]),
    ("Glacier", ("#9FD8F0", "#FFFFFF"), ("#6FA4D8", "#EAF6FD", "#BFDDF2"), "#E4F1F8", 110, 500,
     ("#1F2F5A", "#6B3A2A"),
     [[("Box", "#F4FBFF", (0, 12, 0), (54, 40, 44), (0, 35, 0)),
       ("Box", "#CFEAF8", (8, 34, 4), (30, 22, 26), (0, 10, 0))],
      [("Sphere", "#EAF6FD", (0, 6, 0), (56, 40, 46), (0, 0, 0))]],
     [[("Cylinder", "#F4FBFF", (0, 0.5, 0), (16, 1.5, 12), (0, 30, 0))]]),
    ("Mangrove", ("#3C8F55", "#D9F27A"), ("#2C7A6A", "#CDEFC4", "#7CC4A4"), "#B9E0C6", 100, 480,
     ("#F2A33A", "#4A3424"),
     [[("Cylinder", "#6A4A2E", (0, 18, 0), (5, 20, 5), (0, 0, 0)),
       ("Sphere", "#2E7D3A", (0, 40, 0), (40, 22, 40), (0, 0, 0)),
       ("Sphere", "#3E9D4A", (10, 48, 6), (24, 14, 24), (0, 0, 0))],
      [("Sphere", "#5E6B4E", (0, 0, 0), (44, 30, 40), (0, 10, 0)),
       ("Sphere", "#2E7D3A", (0, 14, 0), (30, 12, 30), (0, 0, 0))]],
     [[("Cylinder", "#4FAE4A", (0, 0.3, 0), (12, 0.6, 12), (0, 0, 0)),
       ("Sphere", "#F6A5C0", (2, 2, 1), (3, 2, 3), (0, 0, 0))]]),
    ("Dusk Reef", ("#6A4C9C", "#FFB35A"), ("#3B2D6B", "#F59A6B", "#8F5B8E"), "#C98D96", 110, 520,
     ("#F7F3E8", "#2E8A8A"),
     [[("Sphere", "#3A3344", (0, 0, 0), (58, 54, 50), (0, 20, 0)),
       ("Cylinder", "#2A2533", (10, 30, 0), (6, 14, 6), (0, 0, 12))],
      [("Box", "#4B3D5C", (0, 16, 0), (20, 60, 20), (0, 45, 0)),
       ("Sphere", "#FFB35A", (0, 50, 0), (8, 8, 8), (0, 0, 0))]],
     [[("Cylinder", "#2A2533", (0, 2, 0), (3, 4, 3), (0, 0, 0)),
       ("Sphere", "#FFC46B", (0, 6, 0), (4, 4, 4), (0, 0, 0))]]),
]

# platform1, platform2, wall, cowboy1, cowboy2, stick, water, fog
PALETTES = [
    ("Sunny", "#C9A66B", "#8E6B3E", "#8A8F96", "#D23B3B", "#2A2A36", "#C9B28A", "#2A8FC9", "#CDEBF7"),
    ("Sandstone", "#D9B07A", "#9A6A3A", "#A7775A", "#2E6FD8", "#F1E4C6", "#B98E5E", "#2E9FB5", "#F4C58E"),
    ("Frost", "#D7E4EE", "#8FA6B8", "#B7C4CF", "#1F2F5A", "#6B3A2A", "#E4EEF5", "#3A86B8", "#E4F1F8"),
    ("Moss", "#A8B46A", "#6C7A3E", "#7E8A6A", "#F2A33A", "#4A3424", "#B5BE84", "#2F8A7A", "#B9E0C6"),
    ("Coral", "#E8B59A", "#A86A5A", "#9A8090", "#F7F3E8", "#2E8A8A", "#E8C9B5", "#3A6FA8", "#C98D96"),
    ("Slate", "#9AA3AE", "#5E6670", "#6E7680", "#E8C23A", "#22262E", "#B0B8C2", "#2D6F9A", "#C5D3DE"),
    ("Autumn", "#C98A4A", "#7E4E2A", "#8C6A50", "#3E8A4A", "#3A2A1E", "#D7A26A", "#2F7FA0", "#E8C9A0"),
    ("Midnight", "#7E86A8", "#454B6A", "#5A5F7A", "#F06A4A", "#E8E8F0", "#9AA0C0", "#1F3F7A", "#8A90B8"),
]


# Per world: the deck, the darker deck (bridges), the round islands, the ramps, the sea and
# its foam. Bots wear the zoning's clothes, chosen to stand out from these. Lagoon keeps the
# plain island and ramp colours.
WORLD_LOOKS = {
    "Lagoon": {"deck": "#D9B77E", "deck_dark": "#A7794A", "island": "#7DBB5A", "ramp": "#B88A4A",
               "water": ("#1FA3D6", "#D8F3FF")},
    "Canyon": {"deck": "#C98A5A", "deck_dark": "#8E5636", "island": "#D9A066", "ramp": "#A86A42",
               "water": ("#2E8C8C", "#CFEDE4")},
    "Glacier": {"deck": "#A9BCCB", "deck_dark": "#6E8498", "island": "#F2F8FC", "ramp": "#8FA6B8",
               "water": ("#2F5F8F", "#E6F4FF")},
    "Mangrove": {"deck": "#A39260", "deck_dark": "#6A5A3A", "island": "#5E8A3E", "ramp": "#8A7A4C",
               "water": ("#3F7F5F", "#B8DCC0")},
    "Dusk Reef": {"deck": "#B098A0", "deck_dark": "#6E5670", "island": "#9A7FA8", "ramp": "#8C7280",
               "water": ("#35407F", "#F0B8A0")},
}


def world_material_path(zoning, kind):
    return "zoning/materials/%s_%s.json" % (zoning_slug(zoning), kind)


def with_world_materials(template, kind, node=None):
    """Adds the switch that gives a scenery piece its world's material."""
    target = node if node is not None else template["template"]
    target["components"].append({"type": "WorldBasedMaterial", "worldToMaterials": [
        {"world": z, "material": world_material_path(z, kind)} for z in sorted(WORLD_LOOKS)]})
    return template


def write_world_materials(w):
    for zoning, looks in sorted(WORLD_LOOKS.items()):
        for kind in ("deck", "deck_dark", "island", "ramp"):
            w.write(world_material_path(zoning, kind), {"asset": "Material", "shader": "Lit", "colors": [
                {"name": "_Color", "value": looks[kind]}]})
        sea, foam = looks["water"]
        w.write(world_material_path(zoning, "water"), {"asset": "Material", "shader": "Water", "colors": [
            {"name": "_Color", "value": sea}, {"name": "_FoamColor", "value": foam}],
            "floats": [{"name": "_WaveScale", "value": 14}, {"name": "_WaveSpeed", "value": 1}]})


def zoning_slug(name):
    return name.lower().replace(" ", "_")


def write_png(path, size, pixel):
    """A small RGBA picture, pixel(x, y) -> (r, g, b, a); written whole or not at all."""
    rows = b"".join(b"\x00" + bytes(c for x in range(size) for c in pixel(x, y)) for y in range(size))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def hex_rgb(h):
    return tuple(int(h[i:i + 2], 16) for i in (1, 3, 5))


def icon_pixel(index, disc, emblem):
    """Each world's emblem on its disc: sun, mesa, snowflake-ish peak, leaf, crescent."""
    d, e = hex_rgb(disc), hex_rgb(emblem)

    def pixel(x, y):
        u, v = (x + 0.5) / 64 * 2 - 1, (y + 0.5) / 64 * 2 - 1
        r = math.hypot(u, v)
        if r > 1:
            return (0, 0, 0, 0)
        edge = max(0.0, min(1.0, (1 - r) * 32))
        if index == 0:
            inside = math.hypot(u, v + 0.1) < 0.42 or (abs(v - 0.45) < 0.06 and abs(u) < 0.7)
        elif index == 1:
            inside = (0.05 < v < 0.55 and abs(u) < 0.55 - (0.55 - v) * 0.3) or (0.55 <= v < 0.62 and abs(u) < 0.7)
        elif index == 2:
            inside = v > -0.5 + abs(u) * 1.4 and v < 0.5
        elif index == 3:
            inside = math.hypot(u - 0.25, v) < 0.5 and math.hypot(u + 0.25, v) < 0.5 or (abs(u) < 0.04 and 0 < v < 0.7)
        else:
            inside = math.hypot(u + 0.05, v) < 0.5 and math.hypot(u - 0.2, v - 0.1) > 0.42
        c = e if inside else d
        return (c[0], c[1], c[2], int(255 * edge))
    return pixel


def zoning_prop(name, parts):
    children = []
    for i, (shape, colour, pos, scale, rot) in enumerate(parts):
        children.append({"name": "%s_%d" % (name, i), "position": r3(pos), "rotation": r3(rot), "scale": r3(scale),
                         "components": [{"type": "MeshRenderer", "shape": shape,
                                         "materials": ["zoning/materials/%s.json" % colour[1:].lower()]}]})
    return {"template": {"name": name, "children": children}}


def write_zonings(w, data):
    write_world_materials(w)
    colours = set()
    for zi, (name, icon, sky, fog, fog_min, fog_max, clothes, giants, obstacles) in enumerate(ZONINGS):
        slug = zoning_slug(name)
        write_png(os.path.join(data, "zoning/icons/%s.png" % slug), 64, icon_pixel(zi, *icon))
        w.write("zoning/icons/%s.json" % slug, {"asset": "Sprite", "image": "zoning/icons/%s.png" % slug})
        w.write("zoning/skies/%s.json" % slug, {"asset": "Material", "shader": "Sky", "colors": [
            {"name": "_TopColor", "value": sky[0]}, {"name": "_HorizonColor", "value": sky[1]},
            {"name": "_BottomColor", "value": sky[2]}]})
        giant_paths, obstacle_paths = [], []
        for gi, parts in enumerate(giants):
            colours.update(p[1] for p in parts)
            giant_paths.append(w.write("zoning/props/%s_giant_%d.json" % (slug, gi), zoning_prop("Giant", parts)))
        for oi, parts in enumerate(obstacles):
            colours.update(p[1] for p in parts)
            obstacle_paths.append(w.write("zoning/props/%s_obstacle_%d.json" % (slug, oi),
                                          zoning_prop("Obstacle", parts)))
        w.write("zoning/%s.json" % slug, {
            "asset": "ZoningData", "name": name, "m_Skybox": "zoning/skies/%s.json" % slug,
            "m_ZoningIcon": "zoning/icons/%s.json" % slug, "m_SkyColor": sky[1],
            "m_FogDistanceMin": fog_min, "m_FogDistanceMax": fog_max, "m_FogColor": fog,
            "m_ClothBottomColor": clothes[1], "m_ClothTopColor": clothes[0],
            "m_GiantProps": giant_paths, "m_ObstacleProps": obstacle_paths,
            "m_GroundProps": [world_deck_path(name)]})
    for colour in sorted(colours):
        w.write("zoning/materials/%s.json" % colour[1:].lower(),
                {"asset": "Material", "shader": "Lit", "colors": [{"name": "_Color", "value": colour}]})
    for pi, (name, *c) in enumerate(PALETTES):
        keys = ("platform1Color", "platform2Color", "wallColor", "cowboy1Color", "cowboy2Color", "stickColor",
                "waterColor", "forColor")
        asset = {"asset": "PaletteObject", "name": name}
        asset.update(dict(zip(keys, c)))
        w.write("zoning/palettes/%02d_%s.json" % (pi, name.lower()), asset)
    # The calm sea of palettes without texture: foam the colour of the water, no streaks.
    w.write("zoning/materials/water_plain.json", {"asset": "Material", "shader": "Water", "colors": [
        {"name": "_Color", "value": "#2A8FC9"}, {"name": "_FoamColor", "value": "#2A8FC9"}]})
    # Placeholders keep a plain look of their own, so a section without zoning still shows
    # something in the sea.
    w.write(Z_GIANT, {"template": {"name": "GiantPlaceholder", "components": [{"type": "ZR_GiantProp"}],
                                   "children": [{"name": "Rock", "scale": [40, 30, 36], "components": [
                                       {"type": "MeshRenderer", "shape": "Sphere", "materials": [mat("rock")]}]}]}})
    w.write(Z_OBSTACLE, {"template": {"name": "ObstaclePlaceholder",
                                      "components": [{"type": "ZR_Obstacle", "m_IsAtSeaLevel": True}],
                                      "children": [{"name": "Rock", "scale": [10, 6, 8], "components": [
                                          {"type": "MeshRenderer", "shape": "Sphere", "materials": [mat("rock")]}]}]}})


def zoning_placeholders(shape, name):
    """Two landmarks far out in the sea and one small obstacle nearer the path, per section,
    away from the path so they never hide a bot."""
    rng = Lcg(sum(ord(c) * (i + 1) for i, c in enumerate(name)))
    out = []
    side = 1 if rng.next() & 1 else -1
    for f, kind, far in ((0.25, Z_GIANT, (95, 140)), (0.75, Z_GIANT, (95, 140)), (0.5, Z_OBSTACLE, (38, 55))):
        p, d, width = shape.at(f)
        nx, nz = d[1], -d[0]
        off = side * (width / 2.0 + rng.uniform(*far))
        out.append(element(kind, (p[0] + nx * off, WATER_Y, p[2] + nz * off), (0, rng.uniform(0, 360), 0), (1, 1, 1)))
        side = -side
    return out


# ----------------------------------------------------------------------------------------
# Stretchable decks: each world dresses the path's decks in its own deck, whose corner posts
# keep their round shape however long or wide the deck is stretched (the deck is a
# NineSliceBoneHolder, each corner a NineSliceBoneScaler cancelling the stretch). The
# section keeps a plain slab as the placeholder (a ZR_Ground), which is what stays when no
# world is available and what the level checks see.

T_DECK = "templates/scenery/deck.json"
# Smaller pieces (the pads where ramps turn) stay plain: their corner posts would stand on
# the path itself.
DECK_MIN_SIDE = 16
# Corner posts, in world units: across, and how far they rise above the deck's top (the
# deck is THICK deep, and the post reaches its bottom).
POST_ACROSS = 3.6
POST_RISE = 1.6
CAP_ACROSS = 4.4
CAP_DEEP = 1.2

# Per world: the post's colour and its cap's (rope-bound wood, sandstone, ice, moss, lanterns).
WORLD_DECK_TRIMS = {
    "Lagoon": ("#6E4A2C", "#F3EBDD"),
    "Canyon": ("#7E3F27", "#F2C27A"),
    "Glacier": ("#5F7F9E", "#F4FBFF"),
    "Mangrove": ("#4E3E26", "#8CCB4E"),
    "Dusk Reef": ("#2E2838", "#FFB35A"),
}


def world_deck_path(zoning):
    return "zoning/props/%s_deck.json" % zoning_slug(zoning)


def nine_slice_decks(elements):
    """The section's plain decks that are big enough become placeholders for the world's
    stretchable deck; everything else is left as it is."""
    out = []
    for e in elements:
        scale = e["localScale"]
        if e["template"] == T_PLATFORM and min(scale[0], scale[2]) >= DECK_MIN_SIDE:
            e = dict(e, template=T_DECK)
        out.append(e)
    return out


def corner_post(name, x, z, post_material, cap_material):
    """A corner bone at the deck's top corner (x, z in the unit deck) carrying its post."""
    post_height = THICK + POST_RISE
    return {"name": name, "position": [x, 0.5, z], "components": [{"type": "NineSliceBoneScaler"}],
            "children": [
                {"name": "Post", "position": r3([0, POST_RISE - post_height / 2.0, 0]),
                 "scale": r3([POST_ACROSS, post_height / 2.0, POST_ACROSS]),
                 "components": [{"type": "MeshRenderer", "shape": "Cylinder", "materials": [post_material]}]},
                {"name": "Cap", "position": r3([0, POST_RISE + CAP_DEEP / 4.0, 0]),
                 "scale": r3([CAP_ACROSS, CAP_DEEP / 2.0, CAP_ACROSS]),
                 "components": [{"type": "MeshRenderer", "shape": "Cylinder", "materials": [cap_material]}]}]}


def write_world_decks(w):
    placeholder = with_world_materials(solid("Deck", "Box", "deck", "Surface", BOX), "deck")
    placeholder["template"]["components"].append({"type": "ZR_Ground"})
    w.write(T_DECK, placeholder)
    for zoning, (post, cap) in sorted(WORLD_DECK_TRIMS.items()):
        slug = zoning_slug(zoning)
        materials = []
        for kind, colour in (("post", post), ("cap", cap)):
            materials.append(w.write("zoning/materials/%s_deck_%s.json" % (slug, kind), {
                "asset": "Material", "shader": "Lit", "colors": [{"name": "_Color", "value": colour}]}))
        # Posts at the front corners only: the decks of a path overlap end to end, so back
        # posts would stand in pairs with the front posts of the deck before.
        corners = [corner_post("Corner%d" % i, x, 0.5, *materials) for i, x in enumerate((-0.5, 0.5))]
        # The deck itself: the slab that stretches, and the collider the path runs on.
        w.write(world_deck_path(zoning), {"template": {"name": "Deck", "tag": "Surface", "components": [
            {"type": "MeshRenderer", "shape": "Box", "materials": [world_material_path(zoning, "deck")]},
            BOX, {"type": "NineSliceBoneHolder"}], "children": corners}})


# ----------------------------------------------------------------------------------------
# Levels


class VariantInfo:
    def __init__(self, name, shape, loadout):
        self.name = name
        self.shape = shape
        self.loadout = loadout
        lo = LOADOUTS[loadout]
        self.bot_types = [b[2] for b in lo["bots"]]
        self.difficulty = sum(1 if t == "Default" else 2 for t in self.bot_types)
        self.chained = bool(lo.get("hostages"))
        self.hostage = bool(lo.get("hostages")) or any(b[2] == "HoldingHostage" for b in lo["bots"])
        self.min_level = lo["minLevel"]
        self.rise = shape.last()[1] - shape.first()[1]
        self.dip = shape.lowest() - shape.first()[1]

    @property
    def path(self):
        return "sections/%s.json" % self.name


def level_asset(sections, bot_template, hostage_template, chained):
    """Section entries with offsets that make each path start where the previous ended."""
    entries = []
    end = None
    for v in sections:
        first = v.shape.first()
        # Sideways only: every section starts and ends at the base height.
        if end is None:
            offset = [0.0 - first[0], 0.0, 0.0]
        else:
            offset = [end[0] - first[0], end[1] - first[1], 0.0]
        last = v.shape.last()
        end = [offset[0] + last[0], last[1]]
        entries.append({"sectionVariant": v.path, "offset": r3(offset)})
    return {"asset": "LevelObjectV2", "sections": entries, "defaultBot": bot_template,
            "defaultHostage": hostage_template, "DoesContainHostageWithChain": chained}


def world_heights(sections):
    h = 0.0
    lows = []
    for v in sections:
        lows.append(h + v.dip)
        h += v.rise
    return h, lows


def pick_levels(infos, count):
    """Level n: more sections, more and tougher bots as n grows; hostages from level 4."""
    by_name = {v.name: v for v in infos}
    start = by_name["start_pad_empty"]
    finish = by_name["finish_pad_empty"]
    middle_pool = [v for v in infos if v.shape.name not in ("start_pad", "finish_pad") and
                   not v.shape.name.startswith("checkpoint") and v.loadout != "empty"]
    levels = []
    for n in range(1, count + 1):
        rng = Lcg(1000 + n)
        middle_count = min(6, 2 + (n + 2) // 5)  # 2 .. 6 middle sections: 4 .. 8 in all
        target = 2 + n  # bot difficulty the level should reach
        allowed = [v for v in middle_pool if v.min_level <= n and (n >= 4 or not v.hostage)]
        # Newly unlocked kinds are shown off in the level that unlocks them.
        fresh = [v for v in allowed if v.min_level == n]
        chosen = []
        height = 0.0
        used_shapes = set()
        difficulty = 0
        for slot in range(middle_count):
            remaining = middle_count - slot
            want = (target - difficulty) / float(remaining)
            cands = []
            for v in allowed:
                if v.shape.name in used_shapes:
                    continue
                low = height + v.dip
                new_h = height + v.rise
                if low < 0 or new_h > 30:
                    continue  # never under the water line, never out of sight
                cands.append(v)
            if not cands:
                cands = [v for v in allowed if height + v.dip >= 0 and v.shape.name not in used_shapes]
            fitting = [v for v in fresh if v in cands]
            captive = [v for v in cands if v.hostage]
            if fitting and slot == middle_count // 2:
                pick = fitting[rng.index(len(fitting))]
                fresh = []
            elif captive and n >= 4 and n % 2 == 0 and slot == (middle_count - 1) // 2 + 1:
                pick = captive[rng.index(len(captive))]  # every other level rescues someone
            else:
                cands.sort(key=lambda v: (abs(v.difficulty - want), v.name))
                top = cands[:max(3, len(cands) // 6)]
                pick = top[rng.index(len(top))]
            chosen.append(pick)
            used_shapes.add(pick.shape.name)
            height += pick.rise
            difficulty += pick.difficulty
        # End back at sea level on the finish: drop down, giving up the last pieces if needed.
        drops = [v for v in middle_pool if v.rise < 0 and v.min_level <= n and (n >= 4 or not v.hostage)]
        while height > 0:
            exact = [v for v in drops if v.rise == -height and v.shape.name not in used_shapes]
            some = exact or [v for v in drops if -v.rise <= height and v.shape.name not in used_shapes]
            if len(chosen) < 6 and some:
                pick = some[rng.index(len(some))]
                chosen.append(pick)
                used_shapes.add(pick.shape.name)
                height += pick.rise
            else:
                gone = chosen.pop()
                used_shapes.discard(gone.shape.name)
                height -= gone.rise
        levels.append([start] + chosen + [finish])
    return levels


# ----------------------------------------------------------------------------------------
# Arrows: the four pooled arrow templates, their hit effects and the bows' release effects.
# Each arrow's first child holds its flight effect (the arrow switches it off when it
# sticks); the model is a shaft, a head and fletching along +z, 8 units long. Arrows sit on
# the layer that rays ignore, so an arrow's own forward ray and the bow's aiming ray never
# meet arrows.

ARROW_DIR = "templates/arrows"
ARROW_KINDS = {  # kind: shaft, head, fletching, trail colour
    "Default": ("#8E6B3E", "#B8BEC6", "#F4F4F4", [1, 1, 1, 0.85]),
    "Frost": ("#9FE3FF", "#E8FBFF", "#3FB6FF", [0.55, 0.9, 1, 0.9]),
    "Explosive": ("#2B2B33", "#D6362E", "#FF8A2A", [1, 0.55, 0.15, 0.9]),
    "Combo1": ("#E8C21C", "#FFF2A8", "#E07A1F", [1, 0.9, 0.3, 0.9]),
}


BOW_COLOURS = {"Default": "#7A4B22", "Frost": "#5CC8FF", "Explosive": "#8E1F1A", "Combo1": "#D9A514"}


def arrow_material(w, name, colour, shader="Lit"):
    rel = "templates/materials/arrow_%s.json" % name
    w.write(rel, {"asset": "Material", "shader": shader, "colors": [{"name": "_Color", "value": colour}]})
    return rel


def effect_settings(duration, count, lifetime, speed, size, colour_a, colour_b, end, finish,
                    shape="Sphere", radius=0.5, gravity=(0, 0, 0), drag=0, blend="Additive", rate=0,
                    looping=False, look="Soft", size_over_life=(1, 0.2)):
    s = {"duration": duration, "lifetime": list(lifetime), "speed": list(speed), "size": list(size),
         "sizeOverLife": list(size_over_life), "shape": shape, "radius": radius, "gravity": list(gravity),
         "drag": drag, "startColorA": colour_a, "startColorB": colour_b, "endColor": end, "blend": blend,
         "look": look, "finishAction": finish}
    if count:
        s["bursts"] = [{"time": 0, "count": count}]
    if rate:
        s["rate"] = rate
    if looping:
        s["looping"] = True
    return s


def arrow_model(materials, length=8.0):
    shaft, head, fletch = materials
    half = length / 2
    return [
        {"name": "Shaft", "scale": [0.22, 0.22, length - 1.2],
         "components": [{"type": "MeshRenderer", "shape": "Box", "materials": [shaft], "castShadows": False}]},
        {"name": "Head", "position": [0, 0, half - 0.5], "scale": [0.55, 0.55, 1.3],
         "components": [{"type": "MeshRenderer", "shape": "Sphere", "materials": [head], "castShadows": False}]},
        {"name": "FletchingA", "position": [0, 0, -half + 0.9], "scale": [0.06, 0.9, 1.4],
         "components": [{"type": "MeshRenderer", "shape": "Box", "materials": [fletch], "castShadows": False}]},
        {"name": "FletchingB", "position": [0, 0, -half + 0.9], "scale": [0.9, 0.06, 1.4],
         "components": [{"type": "MeshRenderer", "shape": "Box", "materials": [fletch], "castShadows": False}]},
    ]


def arrow_materials(w, kind):
    shaft, head, fletch, _ = ARROW_KINDS[kind]
    key = kind.lower()
    return (arrow_material(w, key + "_shaft", shaft), arrow_material(w, key + "_head", head),
            arrow_material(w, key + "_fletching", fletch))


def write_arrows(w):
    shutil.rmtree(os.path.join(w.root, ARROW_DIR), ignore_errors=True)
    white = [1, 1, 1, 1]
    clear = [1, 1, 1, 0]
    # Pooled hit effects: they disable themselves when done and are reused.
    hit = w.write(ARROW_DIR + "/effects/arrow_hit.json", {"template": {"name": "ArrowHit", "components": [
        {"type": "ParticleSystem", "settings": effect_settings(
            0.45, 14, (0.15, 0.35), (6, 16), (0.6, 1.3), [1, 0.95, 0.8, 1], [1, 0.55, 0.3, 1], [1, 0.2, 0.1, 0],
            "Disable", gravity=(0, -30, 0), drag=2, look="Streak")}]}})
    last = w.write(ARROW_DIR + "/effects/arrow_last_hit.json", {"template": {"name": "ArrowLastHit", "components": [
        {"type": "ParticleSystem", "settings": effect_settings(
            0.8, 30, (0.25, 0.6), (10, 28), (1, 2.2), [1, 0.95, 0.55, 1], [1, 0.45, 0.15, 1], [1, 0.1, 0.05, 0],
            "Disable", radius=0.8, gravity=(0, -25, 0), drag=2.5, look="Streak")}], "children": [
        {"name": "Flash", "components": [{"type": "ParticleSystem", "settings": effect_settings(
            0.25, 1, (0.12, 0.18), (0, 0), (9, 9), white, white, clear, "None", size_over_life=(0.4, 1.6))}]}]}})
    surface = w.write(ARROW_DIR + "/effects/arrow_surface_hit.json", {"template": {"name": "ArrowSurfaceHit", "components": [
        {"type": "ParticleSystem", "settings": effect_settings(
            0.7, 12, (0.3, 0.6), (3, 9), (1.2, 2.4), [0.85, 0.75, 0.55, 0.9], [0.65, 0.55, 0.4, 0.8],
            [0.6, 0.55, 0.45, 0], "Disable", shape="Hemisphere", gravity=(0, -8, 0), drag=3, blend="Alpha",
            size_over_life=(0.6, 1.4))}]}})
    for kind, (_, _, _, trail) in ARROW_KINDS.items():
        key = kind.lower()
        materials = arrow_materials(w, kind)
        trail_mat = arrow_material(w, key + "_trail", "#FFFFFF", "Unlit")
        flight = {"name": "FlightEffect", "children": []}
        if kind == "Frost":
            flight["components"] = [{"type": "ParticleSystem", "settings": effect_settings(
                1, 0, (0.2, 0.4), (0, 1.5), (0.5, 1.1), [0.8, 0.97, 1, 1], [0.4, 0.8, 1, 1], [0.6, 0.9, 1, 0],
                "None", radius=0.4, rate=60, looping=True)}]
        elif kind == "Explosive":
            flight["components"] = [{"type": "ParticleSystem", "settings": effect_settings(
                1, 0, (0.15, 0.3), (1, 4), (0.7, 1.4), [1, 0.85, 0.3, 1], [1, 0.35, 0.05, 1], [0.6, 0.1, 0, 0],
                "None", radius=0.3, rate=70, looping=True)}]
            flight["position"] = [0, 0, 3.6]
        elif kind == "Combo1":
            flight["components"] = [{"type": "ParticleSystem", "settings": effect_settings(
                1, 0, (0.15, 0.3), (0, 1), (0.4, 0.8), [1, 0.95, 0.5, 1], [1, 0.75, 0.2, 1], [1, 0.8, 0.2, 0],
                "None", radius=0.3, rate=40, looping=True)}]
        w.write("%s/arrow_%s.json" % (ARROW_DIR, key), {"template": {
            "name": "Arrow" + kind, "layer": 2,
            "components": [
                {"type": "RigidBody", "mass": 50, "useGravity": False, "drag": 0, "angularDrag": 0, "fastMover": True},
                # Only the head and the fore shaft strike: a collider reaching back along the
                # fletching met whoever stood just behind the bow (a freed hostage the hero ran
                # past) on the arrow's first step.
                {"type": "BoxCollider", "trigger": True, "size": [0.6, 0.6, 4.5], "centre": [0, 0, 1.75]},
                {"type": "TrailRenderer", "materials": [trail_mat], "time": 0.16, "startWidth": 0.9, "endWidth": 0,
                 "startColor": trail, "endColor": trail[:3] + [0], "minVertexDistance": 1.5, "additive": True},
                {"type": "Arrow", "arrowType": kind, "hitParticle": hit, "surfaceHitParticle": surface,
                 "lastHitParticle": last},
            ],
            "children": [flight] + arrow_model(materials)}})
        # The bow model of this kind (in the hero's template) takes its colour from here.
        arrow_material(w, key + "_bow", BOW_COLOURS[kind])
        # The puff at the bow as an arrow of this kind leaves it.
        w.write("%s/effects/release_%s.json" % (ARROW_DIR, key), {"template": {"name": "Release" + kind, "components": [
            {"type": "ParticleSystem", "settings": effect_settings(
                0.4, 10, (0.15, 0.3), (4, 10), (0.6, 1.2), trail[:3] + [1], [1, 1, 1, 1], trail[:3] + [0],
                "Destroy", shape="Cone", radius=0.3, drag=3, look="Streak")}]}})


# ----------------------------------------------------------------------------------------
# Movable crates: light crates on the start pad that the player may slide about the deck
# with a finger before setting off (the drag utility), kept to their side of the hero's line.

MOVABLE_CRATE_SIZE = 6.0
# Template, section-local limits of the crate's centre (x range, z range; y stays on the
# deck) and where it starts.
MOVABLE_CRATES = [("templates/props/movable_crate_left.json", (-21.0, -7.0), (-10.0, 40.0), (-14.0, 18.0)),
                  ("templates/props/movable_crate_right.json", (7.0, 21.0), (-10.0, 40.0), (14.0, 30.0))]


def write_movable_crates(w):
    for path, x_range, z_range, _ in MOVABLE_CRATES:
        template = solid("MovableCrate", "Box", "crate", "Movable", BOX)
        template["template"]["components"] += [
            # Kinematic: the finger places it; nothing pushes it about.
            {"type": "RigidBody", "mass": 20, "kinematic": True, "useGravity": False},
            {"type": "DragConfig", "axisesToFreeze": ["Y"], "constraints": [
                {"axis": "X", "minValue": x_range[0], "maxValue": x_range[1]},
                {"axis": "Z", "minValue": z_range[0], "maxValue": z_range[1]}]}]
        w.write(path, template)


def add_movable_crates(variant):
    """Puts the movable crates on a section variant's deck (the start pad)."""
    half = MOVABLE_CRATE_SIZE / 2
    for path, _, _, (x, z) in MOVABLE_CRATES:
        variant["elements"].append(
            element(path, (x, PATH_BASE + half, z), (0, 0, 0), (MOVABLE_CRATE_SIZE,) * 3))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--data", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data"))
    args = ap.parse_args()
    data = os.path.normpath(args.data)
    # Our own folders are rewritten from scratch so stale files never linger.
    for sub in ("levels", "sections", "templates/scenery", "templates/props", "templates/bots",
                "templates/hostages", "templates/materials", "zoning"):
        shutil.rmtree(os.path.join(data, sub), ignore_errors=True)
    w = Writer(data)
    write_materials(w)
    write_scenery(w)
    write_checkpoint_and_finish(w)
    write_bots(w)
    write_arrows(w)
    write_movable_crates(w)
    write_zonings(w, data)
    write_world_decks(w)
    water = {"template": {"name": "Water", "components": [{"type": "Water"}], "children": [
        {"name": "Surface", "scale": [300, 1, 300],
         "components": [{"type": "MeshRenderer", "shape": "Plane", "materials": [mat("water")],
                         "castShadows": False}]}]}}
    w.write("templates/water.json", with_world_materials(water, "water", water["template"]["children"][0]))

    shapes = make_shapes()
    check_shapes(shapes)
    infos = []
    variant_files = {}
    rng = Lcg(42)
    for special in ("start_pad", "finish_pad"):
        # The gate stands near the end of the path, so the camera behind the hero frames it.
        extra = [element(T_FINISH, (0, PATH_BASE, 92), (0, 0, 0), (1, 1, 1))] if special == "finish_pad" else None
        name, v = make_variant(shapes[special], "empty", rng)
        if extra:
            v["elements"].extend(extra)
        if special == "start_pad":
            add_movable_crates(v)
        variant_files[name] = v
        infos.append(VariantInfo(name, shapes[special], "empty"))
    checkpoint_infos = []
    for cp in ("checkpoint_plain", "checkpoint_camp"):
        name, v = make_variant(shapes[cp], "empty", rng)
        v["elements"].append(element(T_CHECKPOINT, (0, PATH_BASE, 0), (0, 0, 0), (1, 1, 1)))
        variant_files[name] = v
        checkpoint_infos.append(VariantInfo(name, shapes[cp], "empty"))
    for shape_name, loadouts in SHAPE_LOADOUTS.items():
        for lo in loadouts:
            name, v = make_variant(shapes[shape_name], lo, rng)
            variant_files[name] = v
            infos.append(VariantInfo(name, shapes[shape_name], lo))
    # Gentle scenery-only variants for the onboarding levels.
    for shape_name, lo in (("straight_medium", "solo"), ("bend_right", "empty"), ("bend_left", "solo")):
        name, v = make_variant(shapes[shape_name], lo, rng)
        if lo == "empty":
            name = v["name"] = "%s_empty" % shape_name
        variant_files[name] = v
        infos.append(VariantInfo(name, shapes[shape_name], lo))
    for name, v in sorted(variant_files.items()):
        assert v["name"] == name
        w.write("sections/%s.json" % name, v)

    by_name = {v.name: v for v in infos}
    bot_a = "templates/bots/bot_default_a.json"
    hostage = "templates/hostages/hostage.json"

    # Authored levels.
    level_count = 30
    levels = pick_levels(infos, level_count)
    level_paths = []
    seen_types = set()
    for n, secs in enumerate(levels, start=1):
        assert 4 <= len(secs) <= 8, (n, len(secs))
        top, lows = world_heights(secs)
        assert min(lows) >= 0 and abs(top) < 1e-6, (n, lows, top)
        chained = any(v.chained for v in secs)
        assert n >= 4 or not any(v.hostage for v in secs)
        for v in secs:
            seen_types.update(v.bot_types)
        rel = w.write("levels/level_%02d.json" % n, level_asset(secs, bot_a, hostage, chained))
        level_paths.append(rel)
    assert seen_types == {"Default", "Giant", "HulkWithGun", "Ninja", "HoldingHostage", "BotInBike"}, seen_types
    w.write("levels/levels.json", {"asset": "LevelObjectV2List", "levelObjects": level_paths})

    start, finish = by_name["start_pad_empty"], by_name["finish_pad_empty"]
    onboarding = {
        "onboarding_level_1": [start, by_name["straight_medium_solo"], by_name["bend_right_empty"], finish],
        "onboarding_level_2": [start, by_name["straight_medium_solo"], by_name["bend_left_solo"], finish],
    }
    for stem, secs in onboarding.items():
        w.write("levels/%s.json" % stem, level_asset(secs, bot_a, hostage, False))

    # Generator pools: only sections that chain cleanly when generated (start at or below
    # 0, end at 0); checkpoints on their own pool.
    pool = [v for v in infos if v.loadout not in ("empty",) and v.shape.pool_safe()
            and v.shape.name not in ("start_pad", "finish_pad")]
    pool.sort(key=lambda v: (LOADOUTS[v.loadout]["access"], v.name))
    w.write("levels/generable_sections.json", {
        "asset": "LevelObjectV2", "sections": [{"sectionVariant": v.path} for v in pool],
        "defaultBot": bot_a, "defaultHostage": hostage, "DoesContainHostageWithChain": False})
    w.write("levels/generable_checkpoints.json", {
        "asset": "LevelObjectV2", "sections": [{"sectionVariant": v.path} for v in checkpoint_infos],
        "defaultBot": bot_a, "defaultHostage": hostage, "DoesContainHostageWithChain": False})

    repo = [{"botType": t, "botTemplate": "templates/bots/%s.json" % stem}
            for stem, (t, _, _, _) in sorted(BOT_LOOKS.items(), key=lambda kv: kv[0])
            if t != "Default"]
    repo.insert(0, {"botType": "Default", "botTemplate": bot_a})
    w.write("levels/bot_repo.json", {"asset": "BotRepo", "bots": repo})

    shape_names = {v.shape.name for v in infos}
    print("templates: %d, section variants: %d (%d shapes), levels: %d + 2 onboarding, pool: %d (access %d..%d), "
          "checkpoints: %d" % (
              sum(1 for p in w.written if p.startswith("templates/")), len(variant_files), len(shape_names),
              level_count, len(pool), LOADOUTS[pool[0].loadout]["access"], LOADOUTS[pool[-1].loadout]["access"],
              len(checkpoint_infos)))


if __name__ == "__main__":
    main()
