"""The game data tables: items, skills, quests, character looks, the skins catalogue,
the fight sounds' cue list and the release notes."""

NOTE = "Made by tools/make_starter_data.py; edit the script and run it again rather than this file."

RARITIES = ["common", "rare", "epic", "legendary"]
VALUE = {"common": 1, "rare": 4, "epic": 12, "legendary": 40}


def _item(id, name, type, rarity="common", **more):
    entry = {"id": id, "name": name, "type": type}
    if rarity != "common":
        entry["rarity"] = rarity
    model_kind = "arrow" if id == "arrow" else type
    entry["model"] = "items/models/%s.glb" % model_kind
    entry["icon"] = "items/icons/%s.png" % id
    entry.update(more)
    return entry


def items():
    out = []
    # the class weapons, one of each rarity for each kind
    weapons = [("sword", "Sword", ["warrior"], {"strength": 2}, False),
               ("axe", "Axe", ["warrior"], {"strength": 3}, True),
               ("hammer", "Hammer", ["warrior", "priest"], {"strength": 2, "health": 1}, True),
               ("dagger", "Dagger", ["rogue"], {"dexterity": 2}, False),
               ("bow", "Bow", ["rogue"], {"dexterity": 3}, True),
               ("staff", "Staff", ["magician", "priest"], {"intelligence": 3}, True),
               ("book", "Tome", ["priest", "magician"], {"intelligence": 2}, False),
               ("shield", "Shield", ["warrior"], {"health": 2}, False)]
    first_names = {"sword": "sword_iron", "dagger": "dagger_iron", "staff": "staff_oak", "book": "tome_novice",
                   "bow": "bow_wooden", "shield": "shield_round"}
    common_names = {"sword_iron": "Iron Sword", "dagger_iron": "Iron Dagger", "staff_oak": "Oak Staff",
                    "tome_novice": "Novice's Tome", "bow_wooden": "Wooden Bow", "shield_round": "Round Shield"}
    adjectives = {"rare": "Fine", "epic": "Runed", "legendary": "Starforged"}
    for kind, noun, classes, grants, two_handed in weapons:
        for rarity in RARITIES:
            if rarity == "common" and kind in first_names:
                id, name = first_names[kind], common_names[first_names[kind]]
            else:
                id, name = "%s_%s" % (kind, rarity), "%s %s" % (adjectives.get(rarity, "Plain"), noun)
            scale = RARITIES.index(rarity) + 1
            more = {"value": 10 * VALUE[rarity], "classes": classes,
                    "grants": {k: v * scale for k, v in grants.items()}}
            if two_handed:
                more["two_handed"] = True
            if kind == "shield":
                more["defence"] = 3 * scale
            if rarity == "legendary":
                more["element"] = {"sword": "fire", "axe": "lightning", "hammer": "holy", "dagger": "shadow",
                                   "bow": "ice", "staff": "ice", "book": "holy", "shield": "holy"}[kind]
            out.append(_item(id, name, kind, rarity, **more))
    # body armour: four tiers of each class's cloth; the look follows the rarity
    for stem, noun, classes in (("silks", "Silks", ["magician"]), ("vestments", "Vestments", ["priest"]),
                                ("plate", "Plate", ["warrior"]), ("leather", "Leathers", ["rogue"])):
        for tier, rarity in enumerate(RARITIES, start=1):
            out.append(_item("%s_%d" % (stem, tier), "%s %s" % (["Worn", "Sturdy", "Gleaming", "Mythic"][tier - 1], noun),
                             "armor", rarity, defence=2 * tier + (2 if stem == "plate" else 0), value=16 * VALUE[rarity],
                             classes=classes))
    # rings and neck pieces
    for id, name, rarity, grants in (("ring_iron", "Iron Ring", "common", {"strength": 1}),
                                     ("ring_silver", "Silver Ring", "common", {"intelligence": 1}),
                                     ("ring_braided", "Braided Ring", "common", {"dexterity": 1}),
                                     ("ring_sapphire", "Sapphire Ring", "rare", {"intelligence": 3}),
                                     ("ring_onyx", "Onyx Ring", "epic", {"strength": 4, "health": 2}),
                                     ("ring_sunfire", "Sunfire Band", "legendary", {"health": 8})):
        out.append(_item(id, name, "ring", rarity, value=12 * VALUE[rarity], grants=grants))
    for id, name, rarity, grants in (("pendant_scholar", "Scholar's Pendant", "common", {"intelligence": 1}),
                                     ("chain_iron", "Iron Chain", "common", {"strength": 1}),
                                     ("cord_hunter", "Hunter's Cord", "common", {"dexterity": 1}),
                                     ("amulet_tide", "Tide Amulet", "rare", {"health": 3}),
                                     ("amulet_ember", "Ember Amulet", "epic", {"intelligence": 4}),
                                     ("amulet_dawn", "Dawn Amulet", "legendary", {"health": 6, "strength": 3})):
        out.append(_item(id, name, "necklace", rarity, value=12 * VALUE[rarity], grants=grants))
    # drinks sold by the merchant
    for id, name, drink, value in (("potion_health_small", "Small Health Draught", {"health": 0.25}, 4),
                                   ("potion_health", "Health Draught", {"health": 0.5}, 10),
                                   ("potion_mana_small", "Small Mana Draught", {"mana": 0.25}, 4),
                                   ("potion_mana", "Mana Draught", {"mana": 0.5}, 10),
                                   ("potion_swiftness", "Draught of Swiftness",
                                    {"status": "hastened", "magnitude": 0.3, "seconds": 20}, 15)):
        out.append(_item(id, name, "consumable", value=value, stack_max=20, drink=drink))
    out.append(_item("arrow", "Arrow", "consumable", value=1, stack_max=500))
    out.append(_item("wolf_pelt", "Wolf Pelt", "material", value=2, stack_max=50, junk=True))
    out.append(_item("iron_ore", "Iron Ore", "material", value=3, stack_max=50))
    out.append(_item("old_coin", "Old Coin", "misc", value=25))
    out.append(_item("skull_cracked", "Cracked Skull", "misc", value=1, junk=True))
    return {"_note": NOTE, "items": out}


# ---------------------------------------------------------------- skills
def _spell(school, targeting="single_target", effect="damage", power=20, cooldown=0.0, cast_time=0.0, range=30,
           radius=0, mana_cost=10, animation="Spell1", colour=(1, 1, 1), **more):
    s = {"school": school, "targeting": targeting, "effect": effect, "power": power, "range": range,
         "animation": animation, "colour": list(colour)}
    for key, value in (("cooldown", cooldown), ("cast_time", cast_time), ("radius", radius), ("mana_cost", mana_cost)):
        if value:
            s[key] = value
    s.update(more)
    return s


FIRE, FROST, HOLY, SHADOW, STEEL, VENOM, STORM = (1.0, 0.45, 0.15), (0.55, 0.8, 1.0), (1.0, 0.92, 0.6), \
    (0.55, 0.3, 0.8), (0.85, 0.85, 0.9), (0.45, 0.85, 0.35), (0.6, 0.7, 1.0)

SKILLS = [
    # magician
    ("fire_staff", "Fire Staff", "A gout of flame from the staff's head.", _spell("fire", power=18, cast_time=1.2, colour=FIRE,
                                                                                   animation="Staff_Attack")),
    ("ice_staff", "Ice Staff", "A shard of cold loosed from the staff.", _spell("frost", power=16, cast_time=1.0, colour=FROST,
                                                                                animation="Staff_Attack")),
    ("lightning_staff", "Lightning Staff", "A crackling bolt that never misses its mark.",
     _spell("nature", power=17, cast_time=1.1, colour=STORM, animation="Staff_Attack")),
    ("ice_shard", "Ice Shard", "A quick splinter of ice that slows the foe.",
     _spell("frost", power=14, cooldown=4, status="hobbled", status_seconds=3, status_power=0.3, colour=FROST)),
    ("ice_cube", "Ice Cube", "Shuts the caster in ice, safe from every blow for a while.",
     _spell("frost", targeting="self", effect="status", power=0, cooldown=60, range=0, status="encased",
            status_seconds=6, colour=FROST, animation="Spell2")),
    ("ice_age", "Ice Age", "Frost falls over a wide ring and holds everything in it.",
     _spell("frost", targeting="ground_area", power=26, cooldown=30, cast_time=2.0, radius=8, mana_cost=40,
            status="stunned", status_seconds=2, colour=FROST, animation="Spell2")),
    ("lightning_strike", "Lightning Strike", "A bolt from a clear sky onto one foe.",
     _spell("nature", power=34, cooldown=8, cast_time=1.5, mana_cost=22, colour=STORM, animation="Spell2")),
    ("synapse_surge", "Synapse Surge", "Lightning leaps through the foe's every nerve.",
     _spell("arcane", power=28, cooldown=12, mana_cost=25, status="stunned", status_seconds=1.5, colour=STORM)),
    ("plasma_field", "Plasma Field", "The ground hums and burns where the caster points.",
     _spell("arcane", targeting="ground_area", power=20, cooldown=18, radius=6, mana_cost=30, colour=(0.8, 0.5, 1.0))),
    ("abyssal_meteor", "Abyssal Meteor", "A burning stone from beyond the sky.",
     _spell("fire", targeting="ground_area", power=60, cooldown=45, cast_time=2.5, radius=7, mana_cost=60,
            colour=FIRE, animation="Spell2", lands_after=1.0)),
    # priest
    ("basic_heal", "Heal", "Mends a friend's wounds.", _spell("holy", effect="healing", power=24, cast_time=1.5, colour=HOLY)),
    ("basic_smite", "Smite", "A flash of light against one foe.", _spell("holy", power=15, cast_time=1.0, colour=HOLY)),
    ("holy_smite", "Holy Smite", "Light that burns the wicked.", _spell("holy", power=30, cooldown=6, cast_time=1.5, colour=HOLY)),
    ("flash_heal", "Flash Heal", "A quick, small mending.", _spell("holy", effect="healing", power=16, cooldown=3, colour=HOLY)),
    ("greater_heal", "Greater Heal", "A slow, great mending.",
     _spell("holy", effect="healing", power=60, cast_time=3.0, mana_cost=35, colour=HOLY)),
    ("prayer_of_healing", "Prayer of Healing", "Mends everyone near the caster.",
     _spell("holy", targeting="ground_area", effect="healing", power=28, cooldown=20, cast_time=2.5, radius=8,
            mana_cost=45, colour=HOLY, animation="Spell2")),
    ("circle_of_healing", "Circle of Healing", "A ring of light that mends those inside it.",
     _spell("holy", targeting="ground_area", effect="healing", power=22, cooldown=12, radius=6, mana_cost=30, colour=HOLY)),
    ("aegis_barrier", "Aegis Barrier", "A ward that takes blows for its bearer.",
     _spell("holy", effect="status", power=0, cooldown=20, status="ward", status_seconds=15, status_power=40, colour=HOLY)),
    ("shadow_bolt", "Shadow Bolt", "A bolt of darkness.", _spell("shadow", power=22, cast_time=1.5, colour=SHADOW)),
    ("mind_flay", "Mind Flay", "Tears at the foe's mind and slows it.",
     _spell("shadow", power=18, cooldown=6, status="hobbled", status_seconds=3, status_power=0.4, colour=SHADOW)),
    ("vampiric_touch", "Vampiric Touch", "Drains the foe's life into the caster.",
     _spell("shadow", effect="drain", power=20, cooldown=8, colour=SHADOW)),
    ("word_of_pain", "Word of Pain", "A word that hurts for a long time after.",
     _spell("shadow", effect="status", power=6, cooldown=4, status="affliction", status_seconds=12, status_power=6, colour=SHADOW)),
    ("psychic_scream", "Psychic Scream", "A scream that stuns everyone near.",
     _spell("shadow", targeting="ground_area", effect="status", power=0, cooldown=30, radius=6, range=0,
            status="stunned", status_seconds=2, colour=SHADOW, animation="Spell2")),
    ("void_tendrils", "Void Tendrils", "Dark roots that hold foes where they stand.",
     _spell("shadow", targeting="ground_area", effect="status", power=0, cooldown=25, radius=6, status="hobbled",
            status_seconds=4, status_power=0.8, colour=SHADOW)),
    ("void_eruption", "Void Eruption", "Darkness bursts out of the ground.",
     _spell("shadow", targeting="ground_area", power=40, cooldown=30, cast_time=2.0, radius=6, mana_cost=50, colour=SHADOW)),
    # rogue
    ("basic_stab", "Stab", "A quick thrust of the dagger.",
     _spell("physical", power=1.0, scales=True, cooldown=1.2, range=3, mana_cost=0, animation="Dagger_Attack", colour=STEEL)),
    ("basic_shot", "Shot", "An arrow from the bow.",
     _spell("physical", power=0.9, scales=True, cooldown=1.5, range=30, mana_cost=0, needs_arrow=True, animation="Shoot",
            colour=STEEL)),
    ("backstab", "Backstab", "A blade between the ribs.",
     _spell("physical", power=2.0, scales=True, cooldown=6, range=3, mana_cost=0, animation="Dagger_Attack2", colour=STEEL)),
    ("poison_blade", "Poison Blade", "A cut that keeps on burning.",
     _spell("nature", power=0.8, scales=True, cooldown=8, range=3, mana_cost=0, status="affliction", status_seconds=8,
            status_power=4, animation="Dagger_Attack", colour=VENOM)),
    ("dual_strike", "Dual Strike", "Both daggers at once.",
     _spell("physical", power=1.2, scales=True, cooldown=5, range=3, mana_cost=0, two_blades=True, strikes=2,
            animation="Dagger_Attack2", colour=STEEL)),
    ("critical_strike", "Critical Strike", "A blow aimed where it hurts most.",
     _spell("physical", power=2.4, scales=True, cooldown=10, range=3, mana_cost=0, animation="Dagger_Attack2", colour=STEEL)),
    ("ice_shot", "Ice Shot", "An arrow tipped with frost.",
     _spell("frost", power=1.1, scales=True, cooldown=6, range=30, mana_cost=0, needs_arrow=True, status="hobbled",
            status_seconds=3, status_power=0.3, animation="Shoot", colour=FROST)),
    ("lightning_shot", "Lightning Shot", "An arrow that carries a storm.",
     _spell("nature", power=1.3, scales=True, cooldown=8, range=30, mana_cost=0, needs_arrow=True, animation="Shoot",
            colour=STORM)),
    ("vampiric_strike", "Vampiric Strike", "A cut that feeds the one who makes it.",
     _spell("shadow", effect="drain", power=1.0, scales=True, cooldown=8, range=3, mana_cost=0, animation="Dagger_Attack",
            colour=SHADOW)),
    # warrior
    ("basic_slash", "Slash", "A plain blow with the sword.",
     _spell("physical", power=1.0, scales=True, cooldown=1.5, range=3, mana_cost=0, animation="Sword_Attack", colour=STEEL)),
    ("charge", "Charge", "A rush at the foe that ends in a blow.",
     _spell("physical", effect="close", power=0.8, scales=True, cooldown=12, range=20, mana_cost=0, animation="Sword_Attack",
            colour=STEEL)),
    ("cleave", "Cleave", "A heavy blow.", _spell("physical", power=1.6, scales=True, cooldown=4, range=4, mana_cost=0,
                                                  animation="Sword_Attack", colour=STEEL)),
    ("execute", "Execute", "A finishing blow for a foe near its end.",
     _spell("physical", power=3.0, scales=True, only_below=0.25, cooldown=10, range=4, mana_cost=0, animation="Sword_Attack2",
            colour=STEEL)),
    ("heroic_leap", "Heroic Leap", "A leap onto the chosen ground that shakes everyone there.",
     _spell("physical", targeting="ground_area", effect="leap", power=20, cooldown=20, range=25, radius=4, mana_cost=0,
            animation="Roll", colour=STEEL)),
    ("shield_bash", "Shield Bash", "A blow with the shield that stuns.",
     _spell("physical", power=0.8, scales=True, cooldown=12, range=3, mana_cost=0, status="stunned", status_seconds=1.5,
            animation="Punch", colour=STEEL)),
    ("sunder_armour", "Sunder Armour", "Breaks the foe's guard.",
     _spell("physical", power=1.0, scales=True, cooldown=8, range=4, mana_cost=0, status="frailty", status_seconds=10,
            status_power=0.2, animation="Sword_Attack", colour=STEEL)),
    ("thunder_clap", "Thunder Clap", "A clap that shakes everyone near.",
     _spell("nature", targeting="ground_area", power=24, cooldown=10, radius=6, range=0, mana_cost=0, animation="Sword_Attack2",
            colour=STORM)),
    ("whirlwind", "Whirlwind", "A spinning blow at everyone near.",
     _spell("physical", targeting="ground_area", power=1.2, scales=True, cooldown=8, radius=5, range=0, mana_cost=0,
            animation="Sword_Attack2", colour=STEEL)),
    ("undying_rage", "Undying Rage", "For a while nothing can bring the warrior down.",
     _spell("physical", targeting="self", effect="status", power=0, cooldown=90, range=0, mana_cost=0, status="unfaltering",
            status_seconds=8, animation="Spell2", colour=FIRE)),
    # the skills the visuals and sounds single out by id, besides those above
    ("incineration", "Incineration", "A pillar of fire that burns the ground it stands on.",
     _spell("fire", targeting="ground_area", power=36, cooldown=16, cast_time=1.5, radius=4.5, mana_cost=35, colour=FIRE,
            animation="Spell2")),
    ("ignition", "Ignition", "Sets one foe alight.",
     _spell("fire", power=12, cooldown=6, status="affliction", status_seconds=6, status_power=5, colour=FIRE)),
    ("supernova", "Supernova", "The caster becomes a small sun for a moment.",
     _spell("fire", targeting="ground_area", power=48, cooldown=40, range=0, radius=8, mana_cost=55, colour=FIRE,
            animation="Spell2")),
    ("blizzard", "Blizzard", "Ice falls over a wide patch of ground.",
     _spell("frost", targeting="ground_area", power=24, cooldown=20, cast_time=1.5, radius=6, mana_cost=40, colour=FROST,
            animation="Spell2")),
    ("thunderstorm", "Thunderstorm", "A storm breaks over the chosen ground.",
     _spell("nature", targeting="ground_area", power=30, cooldown=25, cast_time=2.0, radius=7, mana_cost=45, colour=STORM,
            animation="Spell2")),
    ("teleport", "Teleport", "A step through the air to the chosen ground.",
     _spell("arcane", targeting="ground_area", effect="leap", power=0, cooldown=25, range=20, radius=1, mana_cost=20,
            colour=(0.8, 0.7, 1.0))),
    ("purify", "Purify", "Washes a friend clean of what ails them.",
     _spell("holy", effect="dispel", power=0, cooldown=8, colour=HOLY)),
    ("resurrect", "Resurrect", "Calls a fallen friend back.",
     _spell("holy", effect="revive", power=0.3, cast_time=4.0, range=20, mana_cost=60, colour=HOLY, animation="Spell2")),
    ("shadowform", "Shadowform", "The priest's body turns to shadow and hits harder.",
     _spell("shadow", targeting="self", effect="status", power=0, cooldown=60, range=0, status="might", status_seconds=20,
            status_power=0.2, colour=SHADOW, animation="Spell2")),
    ("shot", "Shot", "A plain arrow.",
     _spell("physical", power=0.9, scales=True, cooldown=1.5, range=30, mana_cost=0, needs_arrow=True, animation="Shoot",
            colour=STEEL)),
    ("stab", "Stab", "A plain thrust.",
     _spell("physical", power=1.0, scales=True, cooldown=1.2, range=3, mana_cost=0, animation="Dagger_Attack", colour=STEEL)),
    ("entangle", "Entangle", "Roots rise and hold a foe.",
     _spell("nature", effect="status", power=0, cooldown=14, status="hobbled", status_seconds=4, status_power=0.9,
            colour=VENOM, animation="Spell1")),
]

# Ladder school ids are the ones the spell visuals colour by.
SCHOOLS = [
    ("fire", "Fire", "magician", ["fire_staff", "ignition", "incineration", "plasma_field", "supernova", "abyssal_meteor"]),
    ("ice", "Ice", "magician", ["ice_staff", "ice_shard", "ice_cube", "blizzard", "ice_age"]),
    ("lightning", "Lightning", "magician", ["lightning_staff", "lightning_strike", "teleport", "synapse_surge",
                                            "thunderstorm"]),
    ("holy", "Holy", "priest", ["basic_heal", "basic_smite", "flash_heal", "holy_smite", "purify", "circle_of_healing",
                                "greater_heal", "aegis_barrier", "prayer_of_healing", "resurrect"]),
    ("shadow", "Shadow", "priest", ["shadow_bolt", "word_of_pain", "mind_flay", "vampiric_touch", "void_tendrils",
                                    "psychic_scream", "shadowform", "void_eruption"]),
    ("assassination", "Assassination", "rogue", ["basic_stab", "stab", "backstab", "poison_blade", "entangle", "dual_strike",
                                                  "vampiric_strike", "critical_strike"]),
    ("archery", "Archery", "rogue", ["basic_shot", "shot", "ice_shot", "lightning_shot"]),
    ("berserker", "Berserker", "warrior", ["basic_slash", "cleave", "whirlwind", "execute", "undying_rage"]),
    ("tank", "Tank", "warrior", ["charge", "shield_bash", "sunder_armour", "thunder_clap", "heroic_leap"]),
]
BASICS = {"magician": ["fire_staff"], "priest": ["basic_smite", "basic_heal"], "rogue": ["basic_stab", "basic_shot"],
          "warrior": ["basic_slash"]}


def skills():
    entries = []
    for id, name, description, spell in SKILLS:
        entries.append({"id": id, "name": name, "description": description, "icon": "skills/icons/%s.png" % id,
                        "spell": spell})
    return {"_note": NOTE, "skills": entries,
            "basics": [{"class": c, "skills": s} for c, s in BASICS.items()],
            "schools": [{"id": i, "name": n, "class": c, "ladder": l} for i, n, c, l in SCHOOLS]}


def quests():
    return {"_note": NOTE, "quests": [
        {"id": "greeting", "title": "A Word of Welcome",
         "text": "Welcome to Dorazid, traveller. The road is long; rest here a while.", "words_only": True},
        {"id": "wolves_at_the_gate", "title": "Wolves at the Gate",
         "text": "Ratlings and worse have come up from the Wildmark. Drive them off and bring me three pelts.",
         "finished_text": "The flock is safe again. Take this for your trouble."},
        {"id": "stinging_fields", "title": "Stinging Fields",
         "text": "Wasps the size of dogs hang over the east meadow. Thin them out before the harvest.",
         "finished_text": "I can hear myself think again. Thank you."},
    ]}


# ---------------------------------------------------------------- looks, skins, sounds, notes
BODY_FILES = {"magician": "Wizard", "rogue": "Rogue", "warrior": "Warrior", "priest": "Cleric"}


def body_path(class_name, side, tier):
    stem = BODY_FILES[class_name] if side == "humans" else "Smorc_" + BODY_FILES[class_name]
    return "characters/%s%s.gltf" % (stem, "" if tier == "common" else "_" + tier)


def _grip(offset=(0, 0, 0), rotation=(0, 0, 0), scale=1.0):
    return {"offset": list(offset), "rotation": list(rotation), "scale": scale}


def looks():
    classes = {}
    for class_name in sorted(BODY_FILES):
        classes[class_name] = {
            "animations": body_path(class_name, "humans", "common"),
            "scale": 0.62,
            "portrait_turn": {"magician": 15, "rogue": -15, "warrior": 10, "priest": -10}[class_name],
            "models": {side: {tier: body_path(class_name, side, tier) for tier in RARITIES} for side in ("humans", "smorcs")},
            "clips": {"idle": "Idle", "walk": "Walk", "run": "Run", "death": "Death", "hit": "RecieveHit",
                      "casting": {"rogue": "Dagger_Attack", "warrior": "Sword_Attack"}.get(class_name, "Spell1"),
                      "rest": "", "stunned": "Stunned2"},
            "weapon_bone": "Weapon.R",
            "offhand_bone": "Weapon.L",
            # the hand bones point down the arm: a held item's +y runs forward out of the fist
            "weapon_grip": _grip(rotation=(90, 0, 0)),
            "offhand_grip": _grip(rotation=(90, 0, 0)),
            "grips": {"weapon": {"bow": dict(_grip(rotation=(0, 0, 0)), bone="Weapon.L"),
                                 "staff": _grip(rotation=(90, 0, 0), offset=(0, 0, 0))},
                      "offhand": {"shield": _grip(offset=(0.08, 0, 0), rotation=(0, 90, 0)),
                                  "book": _grip(rotation=(0, 90, 0))}},
        }
    return {"_note": "Which body each class is drawn in, per side and per tier of armour, and what its clips are called. "
                     "Written by tools/make_starter_data.py.", "classes": classes}


def skins():
    return {"_note": NOTE, "skins": [
        {"id": "emberguard", "name": "Emberguard", "description": "Armour that never quite stops smouldering.",
         "class": "warrior",
         "ambience": {"sheen": {"amount": 0.6, "colour": [1.0, 0.5, 0.2]}, "weapon_light": True,
                      "effects": [{"bone": "Weapon.R", "offset": [0, 0.4, 0],
                                   "particles": {"style": "flame", "born": [1, 0.7, 0.3], "dying": [0.4, 0, 0],
                                                 "count": 24, "size": 0.12},
                                   "light": {"colour": [1, 0.5, 0.2], "range": 3, "pulse": 0.3}}]},
         "models": {"humans": body_path("warrior", "humans", "legendary"),
                    "smorcs": body_path("warrior", "smorcs", "legendary")}},
        {"id": "frostveil", "name": "Frostveil", "description": "A mantle of winter light.", "class": "magician",
         "ambience": {"sheen": {"amount": 0.45, "colour": [0.6, 0.85, 1.0]},
                      "effects": [{"bone": "Head", "offset": [0, 0.9, 0],
                                   "model": {"path": "items/models/ring.glb", "scale": 2.0, "spin": 60, "bob": 0.05,
                                             "tint": [0.6, 0.85, 1.0]}}],
                      "smorcs": {"effects": [{"bone": "Fist.L", "particles": {"style": "flame", "born": [0.6, 0.9, 1],
                                                                               "dying": [0.1, 0.2, 0.5]}}]}},
         "models": {"humans": body_path("magician", "humans", "epic"),
                    "smorcs": body_path("magician", "smorcs", "epic")}},
        {"id": "wanderer", "name": "Wanderer", "description": "Road-worn colours that any hero may wear.",
         "ambience": {"sheen": {"amount": 0.15, "colour": [0.9, 0.85, 0.7]}}},
    ], "boosts": []}


SOUND_FAMILIES = ["fire", "ice", "lightning", "holy", "shadow", "nature", "bow", "heavy", "blade", "buff"]
SOUND_EVENTS = ["cast", "release", "land"]


def sound_file(family, event, variant):
    return "%s_%s_%d.wav" % (family, event, variant + 1)


def sounds():
    cues = {}
    for family in SOUND_FAMILIES:
        for event in SOUND_EVENTS:
            if event == "cast" and family in ("bow", "heavy", "blade"):
                continue  # swings and shots have no wind-up sound
            cue = {"files": [sound_file(family, event, v) for v in range(2)], "volume": 0.8 if event == "cast" else 1.0}
            if event == "cast":
                cue["loop"] = True
            cues["%s.%s" % (family, event)] = cue
    cues["abyssal_meteor.land"] = {"files": ["meteor_land.wav"], "volume": 1.0, "gap": 0.2}
    return {"_note": NOTE, "sounds": cues}


def release_notes():
    return {"_note": NOTE, "notes": [
        {"id": "0.3.0", "title": "The Wildmark opens",
         "lines": ["A field beyond the town gate, with ratlings, goblins and wasps to fight.",
                   "Portals now lead between Dorazid and the Wildmark."]},
        {"id": "0.2.0", "title": "Dorazid's market",
         "lines": ["The merchant sells draughts and arrows and buys anything.",
                   "The outfitter, the altar, the mentor and the guild master have set up in town."]},
        {"id": "0.1.0", "title": "First light", "lines": ["Four classes on two sides.", "Heroes wait on their stage."]},
    ]}
