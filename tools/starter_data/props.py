"""Rigid low-poly models: trees, rocks, buildings and other props, the loot chest with
its "Open" clip, the portal arch, and one held or shown model for each kind of item."""
import math

from .gltf import gltf, mesh_part, quat_from_euler

GENERATOR = "vessarine starter data (tools/make_starter_data.py)"

WOOD = (0.45, 0.3, 0.17)
DARK_WOOD = (0.3, 0.2, 0.12)
LEAF = (0.25, 0.5, 0.2)
PINE = (0.15, 0.36, 0.22)
STONE = (0.55, 0.54, 0.52)
ROOF = (0.6, 0.22, 0.15)
PLASTER = (0.86, 0.8, 0.68)
STEEL = (0.78, 0.8, 0.84)
GOLD = (0.95, 0.75, 0.25)


def _model(name, coloured_parts, extra=None):
    """coloured_parts: list of (material name, colour, builder(part)). One node, one mesh."""
    doc = gltf(GENERATOR)
    parts = []
    for mat_name, colour, build in coloured_parts:
        part = mesh_part()
        build(part)
        metal = 0.8 if colour in (STEEL, GOLD) else 0.0
        parts.append((doc.material(mat_name, colour, metallic=metal, roughness=0.4 if metal else 0.9), part))
    mesh = doc.mesh(name, parts)
    doc.node({"name": name, "mesh": mesh}, root=True)
    if extra:
        extra(doc)
    return doc


def tree():
    return _model("Tree", [("Bark", WOOD, lambda p: p.prism((0, 0, 0), 0.25, 2.2, 6, 0.18)),
                           ("Leaves", LEAF, lambda p: (p.prism((0, 1.8, 0), 1.4, 1.2, 7, 1.0),
                                                       p.prism((0, 3.0, 0), 1.0, 1.1, 7, 0.0)))])


def pine():
    return _model("Pine", [("Bark", DARK_WOOD, lambda p: p.prism((0, 0, 0), 0.2, 1.2, 6, 0.15)),
                           ("Needles", PINE, lambda p: [p.prism((0, 1.0 + 1.1 * i, 0), 1.3 - 0.35 * i, 1.6, 8, 0.0)
                                                         for i in range(3)])])


def rock():
    return _model("Rock", [("Stone", STONE, lambda p: (p.prism((0, 0, 0), 1.0, 0.7, 7, 0.6),
                                                       p.prism((0.3, 0.6, 0.1), 0.5, 0.4, 5, 0.2)))])


def bush():
    return _model("Bush", [("Leaves", LEAF, lambda p: (p.prism((0, 0, 0), 0.7, 0.6, 7, 0.45),
                                                       p.prism((0.2, 0.5, 0), 0.4, 0.35, 6, 0.0)))])


def house():
    def roof(p):
        # a gable roof over a 4 x 3 body: two slopes and two gable triangles
        a, b, c, d = (-2.3, 2.6, -1.8), (2.3, 2.6, -1.8), (2.3, 2.6, 1.8), (-2.3, 2.6, 1.8)
        r1, r2 = (-2.3, 4.2, 0), (2.3, 4.2, 0)
        p.quad(d, c, r2, r1)
        p.quad(b, a, r1, r2)
        p.tri(a, d, r1)
        p.tri(c, b, r2)
    return _model("House", [("Plaster", PLASTER, lambda p: p.box((0, 1.3, 0), (4, 2.6, 3))),
                            ("Roof", ROOF, roof),
                            ("Door", DARK_WOOD, lambda p: (p.box((0, 0.8, 1.52), (0.8, 1.6, 0.06)),
                                                           p.box((1.2, 1.6, 1.52), (0.6, 0.5, 0.06)),
                                                           p.box((-1.2, 1.6, 1.52), (0.6, 0.5, 0.06))))])


def tower():
    return _model("Tower", [("Stone", STONE, lambda p: (p.prism((0, 0, 0), 2.0, 7.0, 8, 1.7),
                                                        p.prism((0, 7.0, 0), 2.1, 0.6, 8, 2.1))),
                            ("Roof", ROOF, lambda p: p.prism((0, 7.6, 0), 2.2, 2.6, 8, 0.0))])


def well():
    return _model("Well", [("Stone", STONE, lambda p: p.prism((0, 0, 0), 0.9, 0.8, 8, 0.9)),
                           ("Wood", WOOD, lambda p: (p.box((0.8, 1.4, 0), (0.12, 1.3, 0.12)),
                                                     p.box((-0.8, 1.4, 0), (0.12, 1.3, 0.12)),
                                                     p.box((0, 2.05, 0), (1.8, 0.1, 0.1)))),
                           ("Roof", ROOF, lambda p: p.prism((0, 2.1, 0), 1.2, 0.6, 4, 0.0))])


def fence():
    def posts(p):
        for x in (-1.5, 0, 1.5):
            p.box((x, 0.5, 0), (0.12, 1.0, 0.12))
        p.box((0, 0.7, 0), (3.2, 0.1, 0.06))
        p.box((0, 0.35, 0), (3.2, 0.1, 0.06))
    return _model("Fence", [("Wood", WOOD, posts)])


def stall():
    return _model("Stall", [("Wood", WOOD, lambda p: (p.box((0, 0.5, 0), (2.4, 1.0, 1.0)),
                                                      p.box((1.1, 1.4, 0.45), (0.1, 1.8, 0.1)),
                                                      p.box((-1.1, 1.4, 0.45), (0.1, 1.8, 0.1)))),
                            ("Cloth", ROOF, lambda p: p.box((0, 2.3, 0.2), (2.6, 0.08, 1.5)))])


def crystal():
    return _model("Crystal", [("Crystal", (0.55, 0.45, 0.95), lambda p: (p.prism((0, 0, 0), 0.4, 1.6, 5, 0.0),
                                                                         p.prism((0.4, 0, 0.2), 0.25, 0.9, 5, 0.0)))])


def banner(colour):
    return _model("Banner", [("Pole", DARK_WOOD, lambda p: p.box((0, 1.75, 0), (0.1, 3.5, 0.1))),
                             ("Cloth", colour, lambda p: p.box((0.45, 2.7, 0), (0.8, 1.2, 0.04)))])


def chest():
    """Node "Chest" holding "Base" and "Lid"; the "Open" clip swings the lid back."""
    doc = gltf(GENERATOR)
    wood = doc.material("Wood", WOOD)
    trim = doc.material("Trim", GOLD, metallic=0.8, roughness=0.4)
    base, base_trim, lid, lid_trim = mesh_part(), mesh_part(), mesh_part(), mesh_part()
    base.box((0, 0.22, 0), (0.8, 0.44, 0.5))
    base_trim.box((0, 0.3, 0.26), (0.12, 0.14, 0.03))
    # the lid's node sits on the back edge, so turning it about x opens it
    lid.box((0, 0.09, 0.25), (0.82, 0.18, 0.52))
    lid_trim.box((0, 0.09, 0.52), (0.14, 0.1, 0.03))
    base_mesh = doc.mesh("Base", [(wood, base), (trim, base_trim)])
    lid_mesh = doc.mesh("Lid", [(wood, lid), (trim, lid_trim)])
    b = doc.node({"name": "Base", "mesh": base_mesh})
    l = doc.node({"name": "Lid", "mesh": lid_mesh, "translation": [0, 0.44, -0.25]})
    doc.node({"name": "Chest", "children": [b, l]}, root=True)
    times = [0.0, 0.3, 0.6]
    values = []
    for angle in (0, -70, -105):
        values += [round(v, 5) for v in quat_from_euler(angle, 0, 0)]
    doc.animation("Open", [(l, "rotation", times, values)])
    return doc


# ---------------------------------------------------------------- item models
# A held item's origin is where the hand grips it; its length runs along +y.
def _blade(p, length, width):
    p.box((0, length / 2 + 0.12, 0), (width, length, 0.03))
    p.tri((-width / 2, length + 0.12, 0.016), (width / 2, length + 0.12, 0.016), (0, length + 0.12 + width, 0.016))
    p.tri((width / 2, length + 0.12, -0.016), (-width / 2, length + 0.12, -0.016), (0, length + 0.12 + width, -0.016))


def item_model(kind):
    grip = lambda p, length=0.22: p.box((0, 0, 0), (0.06, length, 0.06))
    guard = lambda p: p.box((0, 0.12, 0), (0.3, 0.05, 0.07))
    shapes = {
        "sword": [("Blade", STEEL, lambda p: _blade(p, 0.8, 0.1)), ("Grip", DARK_WOOD, grip), ("Guard", GOLD, guard)],
        "dagger": [("Blade", STEEL, lambda p: _blade(p, 0.35, 0.08)), ("Grip", DARK_WOOD, grip), ("Guard", GOLD, guard)],
        "axe": [("Haft", WOOD, lambda p: p.box((0, 0.35, 0), (0.06, 0.9, 0.06))),
                ("Head", STEEL, lambda p: p.box((0.13, 0.7, 0), (0.26, 0.24, 0.04)))],
        "hammer": [("Haft", WOOD, lambda p: p.box((0, 0.35, 0), (0.06, 0.9, 0.06))),
                   ("Head", STEEL, lambda p: p.box((0, 0.78, 0), (0.34, 0.18, 0.18)))],
        "staff": [("Wood", WOOD, lambda p: p.prism((0, -0.6, 0), 0.035, 1.9, 6, 0.03)),
                  ("Gem", (0.4, 0.6, 1.0), lambda p: p.prism((0, 1.3, 0), 0.09, 0.2, 5, 0.0))],
        "bow": [("Wood", WOOD, lambda p: (p.box((0, 0.3, 0.06), (0.04, 0.6, 0.04)), p.box((0, -0.3, 0.06), (0.04, 0.6, 0.04)))),
                ("String", PLASTER, lambda p: p.box((0, 0, -0.02), (0.01, 1.2, 0.01)))],
        "book": [("Cover", (0.5, 0.15, 0.12), lambda p: p.box((0, 0.15, 0), (0.24, 0.3, 0.07))),
                 ("Pages", PLASTER, lambda p: p.box((0.01, 0.15, 0), (0.23, 0.28, 0.075)))],
        "shield": [("Wood", WOOD, lambda p: p.box((0, 0, 0), (0.6, 0.7, 0.05))),
                   ("Boss", STEEL, lambda p: p.box((0, 0, 0.04), (0.16, 0.16, 0.05)))],
        "armor": [("Cloth", (0.45, 0.36, 0.26), lambda p: (p.box((0, 0.3, 0), (0.5, 0.6, 0.25)),
                                                        p.box((0.33, 0.5, 0), (0.18, 0.22, 0.22)),
                                                        p.box((-0.33, 0.5, 0), (0.18, 0.22, 0.22))))],
        "ring": [("Band", GOLD, lambda p: [p.box((0.05 * math.cos(a), 0.05 * math.sin(a), 0), (0.03, 0.03, 0.02))
                                           for a in [i * math.pi / 4 for i in range(8)]])],
        "necklace": [("Chain", GOLD, lambda p: [p.box((0.12 * math.cos(a), 0.12 * math.sin(a), 0), (0.025, 0.025, 0.02))
                                               for a in [i * math.pi / 6 for i in range(12)]]),
                     ("Pendant", (0.8, 0.2, 0.3), lambda p: p.box((0, -0.15, 0), (0.06, 0.08, 0.03)))],
        "consumable": [("Glass", (0.85, 0.2, 0.2), lambda p: p.prism((0, 0, 0), 0.08, 0.14, 8, 0.08)),
                       ("Neck", PLASTER, lambda p: p.prism((0, 0.14, 0), 0.03, 0.08, 6, 0.03))],
        "material": [("Pelt", (0.5, 0.42, 0.35), lambda p: p.box((0, 0.02, 0), (0.4, 0.04, 0.3)))],
        "misc": [("Bundle", WOOD, lambda p: p.box((0, 0.1, 0), (0.2, 0.2, 0.2)))],
        "arrow": [("Shaft", WOOD, lambda p: p.box((0, 0.3, 0), (0.02, 0.6, 0.02))),
                  ("Tip", STEEL, lambda p: p.prism((0, 0.6, 0), 0.03, 0.08, 4, 0.0))],
    }
    return _model(kind.capitalize(), shapes[kind])


ITEM_MODEL_KINDS = ["sword", "dagger", "axe", "hammer", "staff", "bow", "book", "shield", "armor", "ring",
                    "necklace", "consumable", "material", "misc", "arrow"]
