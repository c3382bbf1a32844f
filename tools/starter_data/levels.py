"""The levels: the town Dorazid (townsfolk of every service, statues, market, portal out),
the field beyond it, the Wildmark (monster slots of every kind, a pond, portal home),
and the two character stages the front screen stands a hero on."""


def _terrain(size, resolution, seed, amplitude, flat_radius, layers, **more):
    t = {"size": size, "resolution": resolution, "generated": True, "bounds_radius": size * 0.45,
         "noise": {"seed": seed, "frequency": 0.012, "octaves": 4, "lacunarity": 2.0, "gain": 0.5, "amplitude": amplitude,
                   "flat_radius": flat_radius, "flat_falloff": 20, "edge_falloff": 12},
         "layers": [{"height": h, "color": list(c)} for h, c in layers],
         "cliff": {"color": [0.42, 0.4, 0.37], "angle": 34, "blend": 8}}
    t.update(more)
    return t


GRASS = [(-5, (0.3, 0.42, 0.22)), (1.5, (0.36, 0.5, 0.25)), (6, (0.45, 0.47, 0.3)), (12, (0.6, 0.6, 0.58))]
DAY_SKY = {"zenith": [0.25, 0.45, 0.8], "horizon": [0.72, 0.82, 0.92], "ground": [0.3, 0.3, 0.28],
           "horizon_falloff": 0.7, "sun_color": [1.0, 0.95, 0.85], "sun_size": 1.5, "sun_glow": 0.4, "stars": 0}
DAY_LIGHT = {"sun_rotation": [50, -30, 0], "sun_color": [1.0, 0.95, 0.85], "ambient": [0.55, 0.58, 0.65],
             "diffuse": [0.8, 0.78, 0.72], "specular": [0.1, 0.1, 0.1]}


def _prop(id, model, x, z, yaw=0, scale=1.0, **more):
    p = {"id": id, "model": model, "position": [x, 0, z], "rotation": [0, yaw, 0], "scale": [scale, scale, scale]}
    p.update(more)
    return p


def _npc(id, kind, name, x, z, facing, role="", quest="", reach=4):
    n = {"id": id, "kind": kind, "name": name, "position": [x, 0, z], "facing": facing, "on_ground": True, "reach": reach}
    if role:
        n["role"] = role
    if quest:
        n["quest"] = quest
    return n


def _torch(id, x, z):
    return {"id": id, "position": [x, 2.2, z], "color": [1.0, 0.62, 0.28], "range": 14, "intensity": 5,
            "flicker": True, "flame": 1.0, "night_only": True}


def _blocker(id, x, z, size_x, height, size_z, yaw=0):
    return {"id": id, "position": [x, 0, z], "size": [size_x, height, size_z], "yaw": yaw}


def _wall_blockers(r, thickness, height, towers, tower_side, tower_height, gaps=()):
    """Level blockers along the horizon wall at distance r from the centre: each side
    one box of the stakes or blocks (cut where gaps, (side, from, to) along x or z,
    leave a way through), and a box round each tower (x, z, side, height; the ones the
    wall's layout puts at the corners come from tower_side and tower_height). The wall
    itself is generated, so nothing else keeps the walkers and the camera out of it."""
    out = []
    length = 2 * r + thickness
    for name, x, z, along_x in (("north", 0, -r, True), ("east", r, 0, False), ("south", 0, r, True),
                                ("west", -r, 0, False)):
        pieces = [(-length / 2, length / 2)]
        for side, low, high in gaps:
            if side == name:
                pieces = [(a, min(b, low)) for a, b in pieces if a < low] + [(max(a, high), b) for a, b in pieces if b > high]
        for i, (a, b) in enumerate(pieces):
            middle = round((a + b) / 2, 2)
            id = "wall_%s" % name if len(pieces) == 1 else "wall_%s_%d" % (name, i + 1)
            if along_x:
                out.append(_blocker(id, middle, z, round(b - a, 2), height, thickness))
            else:
                out.append(_blocker(id, x, middle, thickness, height, round(b - a, 2)))
    corners = [(x, z, tower_side, tower_height) for x in (-r, r) for z in (-r, r)]
    for i, (x, z, side, h) in enumerate(corners + list(towers)):
        out.append(_blocker("wall_tower_%d" % (i + 1), x, z, side, h, side))
    return out


def dorazid():
    props = [
        _prop("hall", "buildings/House.glb", 0, -26, 0, 1.6, landmark=True),
        _prop("house_west", "buildings/House.glb", -20, -12, 70),
        _prop("house_east", "buildings/House.glb", 20, -12, -70),
        _prop("house_south_west", "buildings/House.glb", -22, 12, 110),
        _prop("watchtower", "buildings/Tower.glb", 26, 24, 0, 1.0, landmark=True),
        _prop("well", "scenery/Well.glb", 0, 0),
        _prop("stall_market", "scenery/Stall.glb", -8, 8, 30),
        _prop("stall_merchant", "scenery/Stall.glb", 8, 8, -30),
        _prop("banner_west", "scenery/Banner_Blue.glb", -4, -18, 0, blocks=False),
        _prop("banner_east", "scenery/Banner_Blue.glb", 4, -18, 0, blocks=False),
        _prop("fence_1", "scenery/Fence.glb", -12, 28, 0),
        _prop("fence_2", "scenery/Fence.glb", -8.8, 28, 0),
        _prop("fence_3", "scenery/Fence.glb", 8.8, 28, 0),
        _prop("fence_4", "scenery/Fence.glb", 12, 28, 0),
    ]
    for i, (x, z) in enumerate([(-34, -30), (-38, 6), (34, -28), (38, 0), (-30, 34), (36, 38), (-44, -8), (44, -14)]):
        props.append(_prop("tree_%d" % (i + 1), "nature/%s.glb" % ("Pine" if i % 2 else "Tree"), x, z, i * 47,
                           0.9 + 0.1 * (i % 3)))
    for i, (x, z) in enumerate([(-16, 22), (18, 30), (-40, 24)]):
        props.append(_prop("rock_%d" % (i + 1), "nature/Rock.glb", x, z, i * 80, 0.8 + 0.2 * i))
    npcs = [
        _npc("elder", "villager_cleric", "Elder Maren", 0, -18, 0, "quest", "greeting"),
        _npc("shepherd", "villager_rogue", "Tobin", -6, -4, 90, "quest", "wolves_at_the_gate"),
        _npc("trader", "villager_warrior", "Hesk", -8, 6, 200, "market"),
        _npc("merchant", "villager_rogue", "Vell", 8, 6, 160, "merchant"),
        _npc("outfitter", "villager_warrior", "Brannoc", 16, -6, 250, "outfitter"),
        _npc("altar", "villager_wizard", "Keeper Ilse", -16, -6, 110, "upgrade"),
        _npc("mentor", "villager_wizard", "Old Corvin", -14, -16, 60, "respec"),
        _npc("guildmaster", "villager_warrior", "Dame Asha", 14, -16, 300, "guild"),
        _npc("crier", "villager_cleric", "Pell", 4, -10, 180, "bulletin"),
        _npc("tailor", "villager_cleric", "Mirelle", 12, 14, 220, "appearance"),
        _npc("beekeeper", "villager_rogue", "Annet", 20, 4, 270, "quest", "stinging_fields"),
        _npc("idler", "villager_wizard", "Fenwick", -4, 16, 10),
    ]
    statues = []
    for i, (cls, armour, weapon, offhand) in enumerate([("warrior", "plate_4", "sword_legendary", "shield_legendary"),
                                                         ("magician", "silks_4", "staff_legendary", ""),
                                                         ("rogue", "leather_4", "dagger_legendary", "dagger_epic"),
                                                         ("priest", "vestments_4", "hammer_legendary", "book_legendary")]):
        s = {"id": "statue_%s" % cls, "class": cls, "side": "humans", "armour": armour, "weapon": weapon, "weapon_level": 3,
             "clip": "Spell2" if cls in ("magician", "priest") else "Sword_Attack", "time": 0.45,
             "position": [-9 + 6 * i, 0, -30], "facing": 0, "scale": 1.4, "colour": [0.8, 0.78, 0.74]}
        if offhand:
            s["offhand"], s["offhand_level"] = offhand, 2
        statues.append(s)
    # The sides' Warchief seats: the game server's leaders stand there in their own gear.
    for side, x in (("humans", -15), ("smorcs", 15)):
        statues.append({"id": "warchief_%s" % side, "class": "warrior", "side": side, "armour": "plate_4",
                        "weapon": "sword_legendary", "weapon_level": 3, "clip": "Sword_Attack", "time": 0.45,
                        "position": [x, 0, -30], "facing": 0, "scale": 1.6, "colour": [0.86, 0.8, 0.62],
                        "warchief": side})
    return {
        "format": 1, "name": "dorazid", "display_name": "Dorazid", "min_level": 1, "day_and_night": True,
        "factions": ["humans", "smorcs"],
        "terrain": _terrain(140, 96, 11, 6, 42, GRASS),
        "lighting": DAY_LIGHT, "sky": DAY_SKY,
        "fog": {"enabled": True, "near": 60, "far": 220, "color": [0.72, 0.82, 0.92], "match_background": True},
        "horizon_wall": {"style": "palisade", "inset": 8, "height": 10, "tower_every": 60, "haze": 0.5, "gate": "south"},
        "spawns": [{"id": "start", "position": [0, 0, 12], "facing": 180},
                   {"id": "from_wildmark", "position": [0, 0, 26], "facing": 180}],
        "props": props, "npcs": npcs, "statues": statues,
        "lights": [_torch("torch_%d" % (i + 1), x, z) for i, (x, z) in enumerate([(-3, -20), (3, -20), (-10, 9), (10, 9), (-3, 27),
                                                                                  (3, 27)])],
        # The fences, the banners and the statues are too thin for a blocker of their
        # own model, or have none; the palisade is generated (its towers, 12 across, at
        # the corners and mid-side, the gate's, 14.7 across, 18 either side of x = 2
        # on the south side, which the gate keeps closed).
        "blockers": [_blocker("hall_steps", 0, -22, 6, 1, 1.5)]
        + [_blocker("fence_%d_block" % (i + 1), x, 28, 3.2, 1.0, 0.4) for i, x in enumerate((-12, -8.8, 8.8, 12))]
        + [_blocker("banner_%s_block" % side, x + 0.4, -18, 1.0, 3.5, 0.3) for side, x in (("west", -4), ("east", 4))]
        + [_blocker(s["id"] + "_block", s["position"][0], s["position"][2], round(1.3 * s["scale"], 2), round(2.7 * s["scale"], 2),
                    round(1.3 * s["scale"], 2)) for s in statues]
        + _wall_blockers(62, 3, 14, [(0, -62, 12, 27), (62, 0, 12, 27), (-62, 0, 12, 27), (20, 62, 14.7, 34),
                                     (-16, 62, 14.7, 34)], 12, 27),
        "water": [{"id": "duck_pond", "position": [-26, -0.2, -4], "radius": 5, "kind": "lake"}],
        "portals": [{"id": "to_wildmark", "label": "The Wildmark", "position": [0, 0, 34], "radius": 2.5,
                     "color": [0.45, 0.8, 0.5], "height": 4, "target_level": "wildmark", "target_spawn": "from_town"}],
        "music": [{"id": "town", "track": "music/dorazid.wav", "position": [0, 0, 0], "radius": 70, "fade_seconds": 3,
                   "volume": 0.6}],
    }


def wildmark():
    props = []
    for i in range(18):
        x, z = ((i * 37) % 140) - 70, ((i * 61) % 140) - 70
        if abs(x) < 14 and abs(z) < 14:
            x += 20
        props.append(_prop("tree_%d" % (i + 1), "nature/%s.glb" % ("Pine" if i % 3 else "Tree"), x, z, i * 33, 1 + 0.15 * (i % 4)))
    for i in range(8):
        props.append(_prop("rock_%d" % (i + 1), "nature/Rock.glb", ((i * 53) % 120) - 60, ((i * 29) % 120) - 60, i * 45,
                           0.8 + 0.3 * (i % 3)))
    for i in range(6):
        props.append(_prop("bush_%d" % (i + 1), "nature/Bush.glb", ((i * 41) % 90) - 45, ((i * 23) % 90) - 35, i * 60,
                           blocks=False))
    props.append(_prop("crystal", "nature/Crystal.glb", 40, -40, 20, 1.5, landmark=True))
    props.append(_prop("ruin", "buildings/Tower.glb", -45, -45, 30, 0.8, landmark=True))
    slots = [
        {"id": "ratlings", "kind": "plagueratling", "count": 6, "position": [25, 0, 10], "radius": 10, "respawn_seconds": 30,
         "drops": [{"item": "wolf_pelt", "chance": 0.5, "least": 1, "most": 2}], "least_coins": 1, "most_coins": 5},
        {"id": "goblins", "kind": "goblinscavenger", "count": 4, "position": [-25, 0, 20], "radius": 8,
         "drops": [{"item": "iron_ore", "chance": 0.4}, {"item": "dagger_rare", "chance": 0.05}],
         "least_coins": 2, "most_coins": 9},
        {"id": "wasps", "kind": "wasp", "count": 5, "position": [20, 0, -30], "radius": 9, "hover_height": 1.5,
         "drops": [{"item": "potion_health_small", "chance": 0.2}], "least_coins": 1, "most_coins": 6},
        {"id": "goblin_boss", "kind": "goblinscavenger", "count": 1, "position": [-40, 0, -30], "radius": 3, "scale": 2.6,
         "name": "Grubnak the Greedy", "max_health": 600, "level": 5, "boss": True, "respawn_seconds": 300,
         "drops": [{"item": "sword_legendary", "chance": 0.1}, {"item": "ring_onyx", "chance": 0.3}],
         "least_coins": 40, "most_coins": 120},
        {"id": "night_wasps", "kind": "wasp", "count": 3, "position": [40, 0, 35], "radius": 6, "hover_height": 2.5,
         "spawns_daily_at": "21:00", "idle_clip": "Flying_Idle", "walk_clip": "Flying_Forward", "level": 8},
    ]
    return {
        "format": 1, "name": "wildmark", "display_name": "The Wildmark", "min_level": 1, "day_and_night": True,
        "factions": [],
        "terrain": _terrain(180, 96, 23, 14, 16, GRASS),
        "lighting": DAY_LIGHT, "sky": DAY_SKY,
        "fog": {"enabled": True, "near": 50, "far": 240, "color": [0.72, 0.82, 0.92], "match_background": True},
        "fog_banks": [{"position": [-30, 0, 40], "radius": 25, "bottom": 0, "top": 4, "density": 0.03,
                       "color": [0.85, 0.88, 0.9], "billow": 30, "spin": 0.05}],
        "horizon_wall": {"style": "stone", "inset": 10, "height": 20, "tower_every": 110, "haze": 0.7, "gate": "north"},
        "spawns": [{"id": "start", "position": [0, 0, -60], "facing": 0},
                   {"id": "from_town", "position": [0, 0, -64], "facing": 0}],
        "props": props, "monster_slots": slots,
        # The stone wall is generated: its corner towers (10.6 round the roof) and the
        # gate's (11, 17 either side of the gate), and the way through the gate left
        # open between them for the portal home.
        "blockers": _wall_blockers(80, 5, 22.5, [(-17, -80, 22, 61), (17, -80, 22, 61)], 21.2, 50,
                                   gaps=[("north", -15.7, 15.7)]),
        "water": [{"id": "pond", "position": [-10, -0.4, 40], "shape": "rectangle", "size": [16, 10], "facing": 20,
                   "kind": "swamp"}],
        "lights": [{"id": "crystal_glow", "position": [40, 2, -40], "color": [0.6, 0.5, 1.0], "range": 18, "intensity": 4,
                    "flicker": False}],
        "portals": [{"id": "to_town", "label": "Dorazid", "position": [0, 0, -72], "radius": 2.5, "color": [0.62, 0.42, 1.0],
                     "height": 4, "target_level": "dorazid", "target_spawn": "from_wildmark"}],
        "music": [{"id": "field", "track": "music/wildmark.wav", "position": [0, 0, 0], "radius": 120, "fade_seconds": 4,
                   "volume": 0.5}],
    }


def stage(side):
    """A small clearing for the hero to stand in, framed by the camera that looks along -z
    at the spawn point from 4.9 units off."""
    humans = side == "humans"
    sky = {"zenith": [0.3, 0.5, 0.85] if humans else [0.25, 0.12, 0.18],
           "horizon": [0.85, 0.78, 0.65] if humans else [0.75, 0.35, 0.22],
           "ground": [0.3, 0.28, 0.25], "horizon_falloff": 0.6, "sun_color": [1.0, 0.9, 0.75] if humans else [1.0, 0.5, 0.3],
           "sun_size": 2.0, "sun_glow": 0.6, "stars": 0 if humans else 0.3}
    lighting = {"sun_rotation": [35, 160 if humans else 200, 0], "sun_color": sky["sun_color"],
                "ambient": [0.6, 0.6, 0.65] if humans else [0.55, 0.42, 0.42],
                "diffuse": [0.85, 0.8, 0.7] if humans else [0.9, 0.55, 0.4], "specular": [0.1, 0.1, 0.1]}
    layers = GRASS if humans else [(-5, (0.35, 0.27, 0.2)), (2, (0.42, 0.33, 0.24)), (8, (0.5, 0.45, 0.4))]
    banner = "scenery/Banner_Blue.glb" if humans else "scenery/Banner_Red.glb"
    props = [
        _prop("backdrop_left", "nature/Tree.glb" if humans else "nature/Rock.glb", -4.5, -6, 20, 1.3 if humans else 2.2),
        _prop("backdrop_right", "nature/Pine.glb" if humans else "buildings/Tower.glb", 5, -9, 0, 1.2 if humans else 0.7),
        _prop("banner", banner, -2.2, -2.5, 15, 0.8, blocks=False),
        _prop("rock", "nature/Rock.glb", 2.6, -2.8, 40, 0.6),
        _prop("bush", "nature/Bush.glb", 1.8, -1.5, 0, 0.7, blocks=False),
        _prop("crystal", "nature/Crystal.glb", -3.5, -4, 10, 0.6),
    ]
    return {
        "format": 1, "name": "stages/" + side, "display_name": "Humans" if humans else "Smorcs",
        "terrain": _terrain(60, 32, 5 if humans else 9, 3, 10, layers, bounds_radius=0),
        "lighting": lighting, "sky": sky,
        "fog": {"enabled": True, "near": 20, "far": 90, "color": sky["horizon"], "match_background": True},
        "spawns": [{"id": "hero", "position": [0, 0, 0], "facing": -75}],
        "props": props,
        "lights": [{"id": "warm_fill", "position": [1.5, 2.5, 2.5], "color": [1.0, 0.8, 0.6], "range": 8, "intensity": 2,
                    "flicker": not humans, "flame": 0}],
    }
