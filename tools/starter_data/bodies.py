"""Skinned low-poly humanoids: the class bodies of both sides and the townsfolk, with every
clip the game plays on a character. The body faces +z; the character's left is +x. Each
box is weighted wholly to one joint, so the body bends at the joints like a wooden doll."""
import math

from .gltf import gltf, mesh_part, quat_from_euler

# name, parent, model-space position of the joint
JOINTS = [
    ("Root", None, (0.0, 0.0, 0.0)),
    ("Hips", "Root", (0.0, 1.15, 0.0)),
    ("Spine", "Hips", (0.0, 1.38, 0.0)),
    ("Chest", "Spine", (0.0, 1.68, 0.0)),
    ("Neck", "Chest", (0.0, 2.0, 0.0)),
    ("Head", "Neck", (0.0, 2.1, 0.0)),
    ("UpperArm.L", "Chest", (0.4, 1.95, 0.0)),
    ("LowerArm.L", "UpperArm.L", (0.46, 1.55, 0.0)),
    ("Fist.L", "LowerArm.L", (0.5, 1.17, 0.02)),
    ("Weapon.L", "Fist.L", (0.5, 1.07, 0.06)),
    ("UpperArm.R", "Chest", (-0.4, 1.95, 0.0)),
    ("LowerArm.R", "UpperArm.R", (-0.46, 1.55, 0.0)),
    ("Fist.R", "LowerArm.R", (-0.5, 1.17, 0.02)),
    ("Weapon.R", "Fist.R", (-0.5, 1.07, 0.06)),
    ("UpperLeg.L", "Hips", (0.16, 1.08, 0.0)),
    ("LowerLeg.L", "UpperLeg.L", (0.16, 0.6, 0.0)),
    ("Foot.L", "LowerLeg.L", (0.16, 0.12, 0.0)),
    ("UpperLeg.R", "Hips", (-0.16, 1.08, 0.0)),
    ("LowerLeg.R", "UpperLeg.R", (-0.16, 0.6, 0.0)),
    ("Foot.R", "LowerLeg.R", (-0.16, 0.12, 0.0)),
]
INDEX = {name: i for i, (name, _, _) in enumerate(JOINTS)}
POS = {name: p for name, _, p in JOINTS}

TIERS = ["common", "rare", "epic", "legendary"]
# cloth and trim colour per tier
TIER_COLOURS = {
    "common": ((0.45, 0.36, 0.26), (0.55, 0.52, 0.48)),
    "rare": ((0.2, 0.34, 0.62), (0.75, 0.78, 0.82)),
    "epic": ((0.42, 0.2, 0.55), (0.85, 0.7, 0.95)),
    "legendary": ((0.72, 0.5, 0.12), (1.0, 0.86, 0.4)),
}
SKIN = {"humans": (0.93, 0.76, 0.62), "smorcs": (0.42, 0.62, 0.3)}
HAIR = {"humans": (0.3, 0.2, 0.12), "smorcs": (0.15, 0.18, 0.1)}


def _limb(part, a, b, width, joint, depth=None):
    """A box from joint position a down (or up) to b."""
    pa, pb = POS[a] if isinstance(a, str) else a, POS[b] if isinstance(b, str) else b
    centre = tuple((pa[i] + pb[i]) / 2 for i in range(3))
    size = (width + abs(pa[0] - pb[0]), abs(pa[1] - pb[1]) + 0.02, depth or width)
    part.box(centre, size, INDEX[joint])


def build_body_mesh(class_name, side):
    """Parts by material slot: 0 skin, 1 cloth, 2 trim, 3 hair/dark."""
    skin, cloth, trim, dark = mesh_part(), mesh_part(), mesh_part(), mesh_part()
    wide = 1.15 if side == "smorcs" else 1.0
    head = 0.5 if side == "smorcs" else 0.44
    # head and face
    skin.box((0, 2.1 + head / 2, 0.0), (head * wide, head, head), INDEX["Head"])
    dark.box((0.1, 2.1 + head * 0.6, head / 2), (0.07, 0.07, 0.02), INDEX["Head"])
    dark.box((-0.1, 2.1 + head * 0.6, head / 2), (0.07, 0.07, 0.02), INDEX["Head"])
    if side == "smorcs":
        trim.box((0.12, 2.17, head / 2 + 0.03), (0.05, 0.12, 0.05), INDEX["Head"])
        trim.box((-0.12, 2.17, head / 2 + 0.03), (0.05, 0.12, 0.05), INDEX["Head"])
    skin.box((0, 2.03, 0), (0.16, 0.12, 0.16), INDEX["Neck"])
    # torso
    cloth.box((0, 1.84, 0), (0.62 * wide, 0.34, 0.34), INDEX["Chest"])
    cloth.box((0, 1.53, 0), (0.52 * wide, 0.3, 0.3), INDEX["Spine"])
    trim.box((0, 1.3, 0), (0.56 * wide, 0.16, 0.32), INDEX["Hips"])
    # arms
    _limb(cloth, "UpperArm.L", "LowerArm.L", 0.16, "UpperArm.L")
    _limb(skin, "LowerArm.L", "Fist.L", 0.13, "LowerArm.L")
    skin.box((0.5, 1.1, 0.02), (0.14, 0.14, 0.14), INDEX["Fist.L"])
    _limb(cloth, "UpperArm.R", "LowerArm.R", 0.16, "UpperArm.R")
    _limb(skin, "LowerArm.R", "Fist.R", 0.13, "LowerArm.R")
    skin.box((-0.5, 1.1, 0.02), (0.14, 0.14, 0.14), INDEX["Fist.R"])
    # legs
    for s in ("L", "R"):
        x = 0.16 if s == "L" else -0.16
        _limb(dark if class_name != "priest" else cloth, "UpperLeg." + s, "LowerLeg." + s, 0.2, "UpperLeg." + s)
        _limb(dark, "LowerLeg." + s, "Foot." + s, 0.17, "LowerLeg." + s)
        trim.box((x, 0.06, 0.06), (0.18, 0.12, 0.32), INDEX["Foot." + s])
    # what tells the classes apart
    top = 2.1 + head
    if class_name == "magician":
        cloth.prism((0, top, 0), 0.32, 0.5, 8, 0.0, INDEX["Head"])
        trim.prism((0, top - 0.02, 0), 0.42, 0.05, 8, 0.42, INDEX["Head"])
    elif class_name == "priest":
        trim.box((0, top + 0.02, 0), (head * 0.9, 0.06, head * 0.9), INDEX["Head"])
        cloth.prism((0, 0.2, 0), 0.38 * wide, 1.0, 8, 0.3 * wide, INDEX["Hips"])
    elif class_name == "warrior":
        trim.box((0, top - 0.12, 0), (head * wide + 0.06, 0.28, head + 0.06), INDEX["Head"])
        trim.box((0.42 * wide, 2.0, 0), (0.26, 0.12, 0.3), INDEX["UpperArm.L"])
        trim.box((-0.42 * wide, 2.0, 0), (0.26, 0.12, 0.3), INDEX["UpperArm.R"])
    elif class_name == "rogue":
        dark.box((0, top - 0.14, -0.03), (head * wide + 0.05, 0.32, head + 0.02), INDEX["Head"])
        trim.box((0, 1.62, -0.2), (0.3, 0.34, 0.08), INDEX["Chest"])
    elif class_name == "villager":
        dark.box((0, top - 0.06, -0.02), (head * wide + 0.02, 0.12, head + 0.02), INDEX["Head"])
    return [skin, cloth, trim, dark]


def body_materials(doc_like, side, tier):
    cloth, trim = TIER_COLOURS[tier]
    sheen = {"common": 0.0, "rare": 0.2, "epic": 0.35, "legendary": 0.6}[tier]
    make = lambda name, c, metal, rough: {"name": name, "pbrMetallicRoughness": {
        "baseColorFactor": [round(x, 4) for x in c] + [1.0], "metallicFactor": metal, "roughnessFactor": rough}}
    return [make("Skin", SKIN[side], 0.0, 0.9), make("Cloth_" + tier, cloth, 0.0, 0.8),
            make("Trim_" + tier, trim, sheen, 0.6 - sheen / 2), make("Dark", HAIR[side], 0.0, 0.95)]


# ---------------------------------------------------------------- clips
# A clip: seconds, loops, and keys: list of (time, {joint: (x, y, z) degrees}, hips offset)
def _swing(t, period, amount, phase=0.0):
    return amount * math.sin(2 * math.pi * (t / period + phase))


def _gait(period, leg, arm, lean, bounce, steps=8):
    keys = []
    for i in range(steps + 1):
        t = period * i / steps
        s = _swing(t, period, 1.0)
        keys.append((t, {"UpperLeg.L": (leg * s, 0, 0), "UpperLeg.R": (-leg * s, 0, 0),
                         "LowerLeg.L": (max(0.0, -s) * leg * 1.2, 0, 0), "LowerLeg.R": (max(0.0, s) * leg * 1.2, 0, 0),
                         "UpperArm.L": (-arm * s, 0, 0), "UpperArm.R": (arm * s, 0, 0),
                         "LowerArm.L": (-arm * 0.6, 0, 0), "LowerArm.R": (-arm * 0.6, 0, 0),
                         "Spine": (lean, _swing(t, period, 4), 0)},
                     (0, -abs(math.cos(math.pi * 2 * t / period)) * bounce, 0)))
    return keys


def _attack(length, wind, strike, hips_turn=0.0, both=False):
    """An arm swing: rest, wound back at 35 %, through at 60 %, home at the end."""
    rest = {}
    back = {"UpperArm.R": wind, "LowerArm.R": (-40, 0, 0), "Spine": (0, -hips_turn, 0)}
    hit = {"UpperArm.R": strike, "LowerArm.R": (-10, 0, 0), "Spine": (10, hips_turn, 0)}
    if both:
        back["UpperArm.L"] = (wind[0], -wind[1], -wind[2])
        hit["UpperArm.L"] = (strike[0], -strike[1], -strike[2])
    return [(0, rest, None), (length * 0.35, back, None), (length * 0.6, hit, None), (length, rest, None)]


def clips():
    c = {}
    c["Idle"] = (2.0, [(t, {"Chest": (_swing(t, 2.0, 2.5), 0, 0), "UpperArm.L": (0, 0, 6 + _swing(t, 2.0, 2)),
                            "UpperArm.R": (0, 0, -6 - _swing(t, 2.0, 2)), "Head": (0, _swing(t, 2.0, 4, 0.25), 0)},
                       (0, _swing(t, 2.0, 0.015), 0)) for t in (0, 0.5, 1.0, 1.5, 2.0)])
    c["Walk"] = (1.0, _gait(1.0, 28, 22, 4, 0.04))
    c["Run"] = (0.66, _gait(0.66, 45, 40, 14, 0.09))
    c["Death"] = (1.2, [(0, {}, (0, 0, 0)), (0.3, {"Spine": (-20, 0, 0), "Head": (-20, 0, 0)}, (0, -0.1, 0)),
                        (0.8, {"Hips": (-80, 0, 0), "UpperArm.L": (0, 0, 70), "UpperArm.R": (0, 0, -70)}, (0, -0.55, -0.4)),
                        (1.2, {"Hips": (-90, 0, 0), "UpperArm.L": (0, 0, 80), "UpperArm.R": (0, 0, -80),
                               "UpperLeg.L": (10, 0, 0)}, (0, -0.95, -0.5))])
    c["RecieveHit"] = (0.45, [(0, {}, None), (0.12, {"Spine": (-18, 8, 0), "Head": (-15, 0, 0),
                                                    "UpperArm.L": (0, 0, 25), "UpperArm.R": (0, 0, -25)}, (0, 0, -0.08)),
                              (0.45, {}, None)])
    c["Spell1"] = (1.0, [(0, {}, None), (0.4, {"UpperArm.L": (-100, 0, 10), "UpperArm.R": (-100, 0, -10),
                                              "LowerArm.L": (-20, 0, 0), "LowerArm.R": (-20, 0, 0), "Head": (-10, 0, 0)}, None),
                         (0.7, {"UpperArm.L": (-80, 0, 20), "UpperArm.R": (-80, 0, -20), "Spine": (8, 0, 0)}, None),
                         (1.0, {}, None)])
    c["Spell2"] = (1.0, [(0, {}, None), (0.45, {"UpperArm.R": (-170, 0, 0), "Head": (-20, 0, 0), "Spine": (-6, 0, 0)}, None),
                         (0.7, {"UpperArm.R": (-160, 0, -10), "UpperArm.L": (0, 0, 30)}, None), (1.0, {}, None)])
    c["Stunned2"] = (1.5, [(t, {"Head": (15, _swing(t, 1.5, 20), _swing(t, 1.5, 12, 0.25)),
                                "Spine": (12, 0, _swing(t, 1.5, 6)), "UpperArm.L": (0, 0, 4), "UpperArm.R": (0, 0, -4)},
                            (0, -0.06, 0)) for t in (0, 0.375, 0.75, 1.125, 1.5)])
    c["Sword_Attack"] = (0.9, _attack(0.9, (-150, 0, -20), (-40, 30, -10), 20))
    c["Sword_Attack2"] = (1.0, _attack(1.0, (-90, -80, 0), (-90, 70, 0), 45))
    c["Dagger_Attack"] = (0.6, _attack(0.6, (-30, 0, 0), (-95, 0, 0), 10))
    c["Dagger_Attack2"] = (0.7, _attack(0.7, (-60, -40, 0), (-100, 30, 0), 20, both=True))
    c["Staff_Attack"] = (0.9, _attack(0.9, (-160, 0, 0), (-70, 0, 0), 5, both=True))
    c["Attack1"] = (0.8, _attack(0.8, (-130, 0, -15), (-50, 20, 0), 15))
    c["Punch"] = (0.6, [(0, {}, None), (0.2, {"UpperArm.R": (-40, 0, 0), "LowerArm.R": (-90, 0, 0), "Spine": (0, -20, 0)}, None),
                        (0.35, {"UpperArm.R": (-90, 0, 0), "LowerArm.R": (0, 0, 0), "Spine": (10, 25, 0)}, (0, 0, 0.08)),
                        (0.6, {}, None)])
    c["Shoot"] = (1.0, [(0, {}, None), (0.3, {"UpperArm.L": (-90, 0, 0), "UpperArm.R": (-90, 0, 0), "LowerArm.R": (-70, 0, 0),
                                             "Spine": (0, 30, 0)}, None),
                        (0.7, {"UpperArm.L": (-90, 0, 0), "UpperArm.R": (-80, -30, 0), "LowerArm.R": (-120, 0, 0),
                               "Spine": (0, 30, 0)}, None),
                        (0.8, {"UpperArm.L": (-90, 0, 0), "UpperArm.R": (-70, 10, 0), "Spine": (0, 30, 0)}, None), (1.0, {}, None)])
    c["PickUp"] = (1.0, [(0, {}, None), (0.4, {"Spine": (50, 0, 0), "Chest": (20, 0, 0), "UpperLeg.L": (-50, 0, 0),
                                              "UpperLeg.R": (-50, 0, 0), "LowerLeg.L": (80, 0, 0), "LowerLeg.R": (80, 0, 0),
                                              "UpperArm.R": (-60, 0, 0)}, (0, -0.35, 0)),
                         (0.6, {"Spine": (45, 0, 0), "UpperLeg.L": (-45, 0, 0), "UpperLeg.R": (-45, 0, 0),
                                "LowerLeg.L": (70, 0, 0), "LowerLeg.R": (70, 0, 0), "UpperArm.R": (-40, 0, 0)}, (0, -0.3, 0)),
                         (1.0, {}, None)])
    c["Roll"] = (0.8, [(t, {"Hips": (360 * min(1.0, t / 0.7), 0, 0) if t < 0.7 else (0, 0, 0),
                            "Spine": (40, 0, 0) if 0 < t < 0.7 else (0, 0, 0),
                            "UpperLeg.L": (-80, 0, 0) if 0 < t < 0.7 else (0, 0, 0),
                            "UpperLeg.R": (-80, 0, 0) if 0 < t < 0.7 else (0, 0, 0)},
                        (0, -0.6 * math.sin(math.pi * min(1.0, t / 0.7)), 0)) for t in (0, 0.175, 0.35, 0.525, 0.7, 0.8)])
    c["Interact"] = (1.0, [(0, {}, None), (0.4, {"UpperArm.R": (-80, 0, 0), "LowerArm.R": (-10, 0, 0), "Spine": (10, 0, 0)}, None),
                           (0.6, {"UpperArm.R": (-75, 0, 0), "LowerArm.R": (-35, 0, 0), "Spine": (10, 0, 0)}, None),
                           (1.0, {}, None)])
    return c


def add_clips(doc, clip_table, node_of, joints_animated):
    for name, (length, keys) in clip_table.items():
        channels = []
        times = [round(k[0], 4) for k in keys]
        for joint in joints_animated:
            values = []
            moved = False
            prev = None
            for _, pose, _ in keys:
                q = quat_from_euler(*pose.get(joint, (0, 0, 0)))
                if prev is not None and sum(a * b for a, b in zip(prev, q)) < 0:
                    q = tuple(-v for v in q)  # keep neighbouring keys on the short path
                prev = q
                moved = moved or pose.get(joint) not in (None, (0, 0, 0))
                values += [round(v, 5) for v in q]
            if moved:
                channels.append((node_of[joint], "rotation", times, values))
        if any(k[2] is not None for k in keys) and "Hips" in node_of:
            base = POS["Hips"]
            values = []
            for _, _, offset in keys:
                o = offset or (0, 0, 0)
                values += [round(base[i] - POS["Root"][i] + o[i], 5) for i in range(3)]
            channels.append((node_of["Hips"], "translation", times, values))
        doc.animation(name, channels)


def _roll_fix(clip_table):
    # A full turn as Euler keys: split at 180 so every step is under half a turn.
    length, keys = clip_table["Roll"]
    fixed = []
    for t, pose, off in keys:
        pose = dict(pose)
        x = pose.get("Hips", (0, 0, 0))[0]
        pose["Hips"] = (x if x <= 180 else x - 360, 0, 0)
        fixed.append((t, pose, off))
    clip_table["Roll"] = (length, fixed)


def body_document(class_name, side):
    """The document of one class body (geometry, rig, clips); materials for the common tier."""
    doc = gltf("vessarine starter data (tools/make_starter_data.py)")
    node_of = {}
    for name, parent, p in JOINTS:
        pp = POS[parent] if parent else (0, 0, 0)
        node = {"name": name, "translation": [round(p[i] - pp[i], 5) for i in range(3)]}
        node_of[name] = doc.node(node, root=parent is None)
    for name, parent, _ in JOINTS:
        if parent:
            doc.doc["nodes"][node_of[parent]].setdefault("children", []).append(node_of[name])
    ibm = []
    for name, _, p in JOINTS:
        ibm += [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -p[0], -p[1], -p[2], 1]
    skin = {"name": "Rig", "joints": [node_of[n] for n, _, _ in JOINTS], "skeleton": node_of["Root"],
            "inverseBindMatrices": doc.accessor(ibm, "MAT4")}
    doc.doc["skins"] = [skin]
    for m in body_materials(doc, side, "common"):
        doc.doc["materials"].append(m)
    parts = build_body_mesh(class_name, side)
    mesh = doc.mesh("Body", list(enumerate(parts)), skinned=True)
    doc.node({"name": "Body", "mesh": mesh, "skin": 0}, root=True)
    table = clips()
    _roll_fix(table)
    add_clips(doc, table, node_of, [n for n, _, _ in JOINTS if n != "Root"])
    return doc
