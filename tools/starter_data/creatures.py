"""Skinned monsters: a walking goblin and a walking rat on their own small rigs, and a
flying wasp whose wings beat. Each has idle, walk, attack, hit and death clips under the
names the monster clip picker looks for."""
import math

from .gltf import gltf, mesh_part, quat_from_euler

GENERATOR = "vessarine starter data (tools/make_starter_data.py)"


def _rigged(joints, parts_of, materials, clip_table):
    """joints: (name, parent, position); parts_of(index) -> list of mesh_part per material;
    clip_table: name -> list of (time, {joint: euler}, root offset or None)."""
    doc = gltf(GENERATOR)
    pos = {n: p for n, _, p in joints}
    node_of = {}
    for name, parent, p in joints:
        pp = pos[parent] if parent else (0, 0, 0)
        node_of[name] = doc.node({"name": name, "translation": [round(p[i] - pp[i], 5) for i in range(3)]},
                                 root=parent is None)
    for name, parent, _ in joints:
        if parent:
            doc.doc["nodes"][node_of[parent]].setdefault("children", []).append(node_of[name])
    ibm = []
    for _, _, p in joints:
        ibm += [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -p[0], -p[1], -p[2], 1]
    doc.doc["skins"] = [{"name": "Rig", "joints": [node_of[n] for n, _, _ in joints],
                         "inverseBindMatrices": doc.accessor(ibm, "MAT4")}]
    mats = [doc.material(*m) for m in materials]
    parts = parts_of({n: i for i, (n, _, _) in enumerate(joints)})
    mesh = doc.mesh("Body", list(zip(mats, parts)), skinned=True)
    doc.node({"name": "Body", "mesh": mesh, "skin": 0}, root=True)
    root = joints[1][0]
    for clip, keys in clip_table.items():
        times = [round(k[0], 4) for k in keys]
        channels = []
        for name, _, _ in joints[1:]:
            if not any(name in k[1] for k in keys):
                continue
            values, prev = [], None
            for _, pose, _ in keys:
                q = quat_from_euler(*pose.get(name, (0, 0, 0)))
                if prev is not None and sum(a * b for a, b in zip(prev, q)) < 0:
                    q = tuple(-v for v in q)
                prev = q
                values += [round(v, 5) for v in q]
            channels.append((node_of[name], "rotation", times, values))
        if any(k[2] for k in keys):
            base = pos[root]
            values = []
            for _, _, off in keys:
                o = off or (0, 0, 0)
                values += [round(base[i] + o[i], 5) for i in range(3)]
            channels.append((node_of[root], "translation", times, values))
        doc.animation(clip, channels)
    return doc


def _cycle(period, steps, pose_at):
    return [(round(period * i / steps, 4), *pose_at(period * i / steps)) for i in range(steps + 1)]


def goblin():
    joints = [("Root", None, (0, 0, 0)), ("Hips", "Root", (0, 0.7, 0)), ("Chest", "Hips", (0, 0.95, 0)),
              ("Head", "Chest", (0, 1.2, 0)), ("Arm.L", "Chest", (0.28, 1.15, 0)), ("Arm.R", "Chest", (-0.28, 1.15, 0)),
              ("Leg.L", "Hips", (0.13, 0.65, 0)), ("Leg.R", "Hips", (-0.13, 0.65, 0))]

    def parts(j):
        skin, cloth, dark = mesh_part(), mesh_part(), mesh_part()
        skin.box((0, 1.42, 0.02), (0.5, 0.42, 0.42), j["Head"])
        skin.box((0.3, 1.5, 0), (0.22, 0.08, 0.06), j["Head"])  # ears
        skin.box((-0.3, 1.5, 0), (0.22, 0.08, 0.06), j["Head"])
        dark.box((0.1, 1.46, 0.23), (0.07, 0.07, 0.02), j["Head"])
        dark.box((-0.1, 1.46, 0.23), (0.07, 0.07, 0.02), j["Head"])
        cloth.box((0, 0.95, 0), (0.44, 0.5, 0.3), j["Chest"])
        for s, x in (("L", 1), ("R", -1)):
            skin.box((0.3 * x, 0.92, 0.02), (0.1, 0.46, 0.1), j["Arm." + s])
            dark.box((0.13 * x, 0.34, 0.0), (0.14, 0.62, 0.14), j["Leg." + s])
        dark.box((-0.3, 0.7, 0.2), (0.05, 0.05, 0.5), j["Arm.R"])  # a knife
        return [skin, cloth, dark]

    walk = _cycle(0.8, 8, lambda t: ({"Leg.L": (30 * math.sin(t / 0.8 * 2 * math.pi), 0, 0),
                                      "Leg.R": (-30 * math.sin(t / 0.8 * 2 * math.pi), 0, 0),
                                      "Arm.L": (-25 * math.sin(t / 0.8 * 2 * math.pi), 0, 0),
                                      "Arm.R": (25 * math.sin(t / 0.8 * 2 * math.pi), 0, 0), "Chest": (10, 0, 0)}, None))
    clip_table = {
        "Idle": _cycle(1.6, 4, lambda t: ({"Chest": (4 * math.sin(t / 1.6 * 2 * math.pi), 0, 0),
                                           "Head": (0, 10 * math.sin(t / 1.6 * 2 * math.pi), 0)}, None)),
        "Walk": walk,
        "Attack": [(0, {}, None), (0.3, {"Arm.R": (-150, 0, 0), "Chest": (-10, 0, 0)}, None),
                   (0.5, {"Arm.R": (-40, 0, 0), "Chest": (20, 0, 0)}, (0, 0, 0.1)), (0.8, {}, None)],
        "HitReact": [(0, {}, None), (0.12, {"Chest": (-25, 0, 0), "Head": (-20, 0, 0)}, (0, 0, -0.08)), (0.4, {}, None)],
        "Death": [(0, {}, None), (0.4, {"Chest": (-30, 0, 0)}, (0, -0.1, 0)),
                  (1.0, {"Hips": (-90, 0, 0), "Arm.L": (0, 0, 60), "Arm.R": (0, 0, -60)}, (0, -0.55, -0.2))],
    }
    return _rigged(joints, parts, [("Skin", (0.45, 0.62, 0.25)), ("Cloth", (0.5, 0.35, 0.2)), ("Dark", (0.2, 0.16, 0.12))],
                   clip_table)


def ratling():
    joints = [("Root", None, (0, 0, 0)), ("Body", "Root", (0, 0.35, 0)), ("Head", "Body", (0, 0.38, 0.3)),
              ("Tail", "Body", (0, 0.35, -0.35)), ("Leg.FL", "Body", (0.15, 0.25, 0.2)), ("Leg.FR", "Body", (-0.15, 0.25, 0.2)),
              ("Leg.BL", "Body", (0.15, 0.25, -0.2)), ("Leg.BR", "Body", (-0.15, 0.25, -0.2))]

    def parts(j):
        fur, pink, dark = mesh_part(), mesh_part(), mesh_part()
        fur.box((0, 0.36, 0), (0.36, 0.28, 0.62), j["Body"])
        fur.box((0, 0.4, 0.42), (0.24, 0.22, 0.26), j["Head"])
        pink.box((0, 0.37, 0.58), (0.08, 0.08, 0.08), j["Head"])
        dark.box((0.07, 0.46, 0.55), (0.05, 0.05, 0.02), j["Head"])
        dark.box((-0.07, 0.46, 0.55), (0.05, 0.05, 0.02), j["Head"])
        pink.box((0, 0.33, -0.62), (0.05, 0.05, 0.55), j["Tail"])
        for leg, x, z in (("FL", 0.15, 0.2), ("FR", -0.15, 0.2), ("BL", 0.15, -0.2), ("BR", -0.15, -0.2)):
            pink.box((x, 0.12, z), (0.08, 0.26, 0.08), j["Leg." + leg])
        return [fur, pink, dark]

    step = lambda t, p: 30 * math.sin(t / p * 2 * math.pi)
    clip_table = {
        "Idle": _cycle(1.2, 4, lambda t: ({"Head": (step(t, 1.2) / 4, step(t, 0.6) / 2, 0),
                                           "Tail": (0, step(t, 1.2), 0)}, None)),
        "Walk": _cycle(0.5, 8, lambda t: ({"Leg.FL": (step(t, 0.5), 0, 0), "Leg.BR": (step(t, 0.5), 0, 0),
                                           "Leg.FR": (-step(t, 0.5), 0, 0), "Leg.BL": (-step(t, 0.5), 0, 0),
                                           "Tail": (0, step(t, 0.5) / 2, 0)}, None)),
        "Bite": [(0, {}, None), (0.2, {"Head": (-25, 0, 0), "Body": (-8, 0, 0)}, None),
                 (0.35, {"Head": (20, 0, 0), "Body": (6, 0, 0)}, (0, 0, 0.12)), (0.6, {}, None)],
        "Hit": [(0, {}, None), (0.1, {"Body": (0, 0, 20), "Head": (-15, 0, 0)}, None), (0.35, {}, None)],
        "Death": [(0, {}, None), (0.5, {"Body": (0, 0, 100), "Leg.FL": (40, 0, 0), "Leg.BL": (40, 0, 0)}, (0, -0.1, 0)),
                  (0.9, {"Body": (0, 0, 180), "Leg.FL": (40, 0, 0), "Leg.BL": (40, 0, 0)}, (0, -0.05, 0))],
    }
    return _rigged(joints, parts, [("Fur", (0.38, 0.33, 0.3)), ("Pink", (0.85, 0.6, 0.6)), ("Dark", (0.1, 0.1, 0.1))],
                   clip_table)


def wasp():
    joints = [("Root", None, (0, 0, 0)), ("Body", "Root", (0, 0.6, 0)), ("Head", "Body", (0, 0.65, 0.3)),
              ("Sting", "Body", (0, 0.55, -0.3)), ("Wing.L", "Body", (0.1, 0.78, 0.05)), ("Wing.R", "Body", (-0.1, 0.78, 0.05))]

    def parts(j):
        yellow, black, wing = mesh_part(), mesh_part(), mesh_part()
        yellow.box((0, 0.62, 0.05), (0.3, 0.3, 0.4), j["Body"])
        black.box((0, 0.62, 0.05), (0.32, 0.32, 0.08), j["Body"])
        black.box((0, 0.66, 0.36), (0.24, 0.22, 0.2), j["Head"])
        yellow.box((0, 0.52, -0.35), (0.22, 0.22, 0.36), j["Sting"])
        black.box((0, 0.46, -0.58), (0.04, 0.04, 0.16), j["Sting"])
        wing.box((0.42, 0.8, 0.05), (0.6, 0.02, 0.26), j["Wing.L"])
        wing.box((-0.42, 0.8, 0.05), (0.6, 0.02, 0.26), j["Wing.R"])
        return [yellow, black, wing]

    beat = lambda t: 35 * math.sin(t / 0.1 * 2 * math.pi)
    flying = lambda period, extra: _cycle(period, int(period / 0.05), lambda t: (
        dict({"Wing.L": (0, 0, beat(t)), "Wing.R": (0, 0, -beat(t))}, **extra(t)), None))
    clip_table = {
        "Flying_Idle": flying(1.0, lambda t: {"Sting": (10 * math.sin(t * 2 * math.pi), 0, 0)}),
        "Flying_Forward": flying(0.6, lambda t: {"Body": (15, 0, 0), "Sting": (15, 0, 0)}),
        "Attack": flying(0.8, lambda t: {"Sting": (-70 * math.sin(math.pi * t / 0.8), 0, 0),
                                         "Body": (-20 * math.sin(math.pi * t / 0.8), 0, 0)}),
        "Hit": flying(0.4, lambda t: {"Body": (0, 0, 30 * math.sin(math.pi * t / 0.4))}),
        "Death": [(0, {}, None), (0.5, {"Body": (0, 0, 120), "Wing.L": (0, 0, 40)}, (0, -0.3, 0)),
                  (1.0, {"Body": (0, 0, 180), "Wing.L": (0, 0, 60), "Wing.R": (0, 0, -10)}, (0, -0.55, 0))],
    }
    return _rigged(joints, parts, [("Yellow", (0.95, 0.75, 0.1)), ("Black", (0.08, 0.07, 0.06)), ("Wing", (0.85, 0.9, 0.95))],
                   clip_table)
