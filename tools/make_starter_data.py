#!/usr/bin/env python3
"""Writes the starter data set into data/: character bodies of the four classes on both
sides in four tiers of armour, monsters, props, item models, the game data tables, the
levels with the two character stages, icons and pictures, and the fight sounds and music.

    python3 tools/make_starter_data.py [DATA_FOLDER]

Standard library only and deterministic: running it again writes the same bytes. The
outputs are committed; this script is how they are remade. DATA_FOLDER defaults to the
repository's data/."""
import json
import os
import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from starter_data import bodies, creatures, levels, pictures, props, sounds, tables  # noqa: E402


def write_json(path, value):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(value, f, indent=2, ensure_ascii=False)
        f.write("\n")


def make_bodies(assets):
    for class_name in sorted(tables.BODY_FILES):
        for side in ("humans", "smorcs"):
            doc = bodies.body_document(class_name, side)
            common = tables.body_path(class_name, side, "common")
            bin_name = os.path.basename(common).replace(".gltf", ".bin")
            doc.write_bin(os.path.join(assets, "characters", bin_name))
            for tier in bodies.TIERS:
                doc.write_gltf(os.path.join(assets, tables.body_path(class_name, side, tier)), bin_name,
                               bodies.body_materials(None, side, tier))


def make_models(assets):
    creatures.goblin().write_glb(os.path.join(assets, "monsters", "GoblinScavenger.glb"))
    creatures.ratling().write_glb(os.path.join(assets, "monsters", "PlagueRatling.glb"))
    creatures.wasp().write_glb(os.path.join(assets, "monsters", "flying", "Wasp.glb"))
    for folder, name, make in (("nature", "Tree", props.tree), ("nature", "Pine", props.pine), ("nature", "Rock", props.rock),
                               ("nature", "Bush", props.bush), ("nature", "Crystal", props.crystal),
                               ("buildings", "House", props.house), ("buildings", "Tower", props.tower),
                               ("scenery", "Well", props.well), ("scenery", "Stall", props.stall),
                               ("scenery", "Fence", props.fence), ("scenery", "Chest", props.chest),
                               ("scenery", "Banner_Blue", lambda: props.banner((0.2, 0.35, 0.75))),
                               ("scenery", "Banner_Red", lambda: props.banner((0.7, 0.15, 0.12)))):
        make().write_glb(os.path.join(assets, folder, name + ".glb"))
    for kind in props.ITEM_MODEL_KINDS:
        props.item_model(kind).write_glb(os.path.join(assets, "items", "models", kind + ".glb"))


ITEM_COLOURS = {"sword": (200, 205, 215), "dagger": (200, 205, 215), "axe": (190, 190, 200), "hammer": (170, 170, 180),
                "staff": (170, 120, 70), "bow": (170, 120, 70), "book": (170, 50, 40), "shield": (150, 110, 60),
                "armor": (140, 110, 80), "ring": (240, 190, 70), "necklace": (240, 190, 70),
                "consumable": (220, 60, 60), "material": (150, 125, 100), "misc": (160, 150, 130)}
SCHOOL_COLOURS = {"fire": (250, 120, 40), "frost": (140, 200, 255), "holy": (255, 235, 150), "shadow": (150, 90, 210),
                  "nature": (120, 220, 100), "arcane": (200, 140, 255), "physical": (210, 210, 220)}


def make_pictures(assets):
    item_table = tables.items()["items"]
    for item in item_table:
        kind = "arrow" if item["id"] == "arrow" else "skull" if item["id"] == "skull_cracked" else item["type"]
        colour = ITEM_COLOURS.get(item["type"], (200, 200, 200))
        if item["id"].startswith("potion_mana"):
            colour = (70, 110, 230)
        elif item["id"] == "potion_swiftness":
            colour = (90, 200, 120)
        pictures.icon(os.path.join(assets, item["icon"]), pictures.GLYPHS[kind], colour,
                      pictures.RARITY_FRAME[item.get("rarity", "common")])
    pictures.icon(os.path.join(assets, "items", "icons", "_placeholder.png"), pictures.GLYPHS["misc"], (90, 90, 90))
    for id, _, _, spell in tables.SKILLS:
        pictures.icon(os.path.join(assets, "skills", "icons", id + ".png"), pictures.rune_glyph(id),
                      SCHOOL_COLOURS[spell["school"]], tuple(int(c * 200) for c in spell["colour"]), background=(20, 22, 30))
    for name, glyph in pictures.TOOLBAR.items():
        pictures.icon(os.path.join(assets, "ui", "fantasy-rpg-toolbar-icons", "png-64", "toolbar", name), glyph,
                      (230, 210, 160), (120, 95, 60), background=(40, 32, 26))
    for level in range(4):
        pictures.glow(os.path.join(assets, "ui", "upgrade-glow-%d.png" % level), level)
    pictures.landscape(os.path.join(assets, "ui", "login.png"), 480, 270, "login")
    pictures.landscape(os.path.join(assets, "loading-screens", "dorazid.png"), 320, 180, "dorazid")
    pictures.landscape(os.path.join(assets, "loading-screens", "wildmark.png"), 320, 180, "wildmark", night=True)


def make_sounds(assets):
    folder = os.path.join(assets, "sounds")
    table = tables.sounds()
    for name, cue in table["sounds"].items():
        family, event = name.split(".")
        for variant, file in enumerate(cue["files"]):
            if family in sounds.FAMILIES:
                sounds.fight_sound(os.path.join(folder, file), family, event, variant)
    sounds.fight_sound(os.path.join(folder, "meteor_land.wav"), "heavy", "land", 3)
    write_json(os.path.join(folder, "sounds.json"), table)
    a, c, d, e, f, g = 220.0, 261.6, 293.7, 329.6, 349.2, 392.0
    sounds.music(os.path.join(assets, "music", "dorazid.wav"), "dorazid",
                 [(c, e, g), (a, c, e), (f, a * 2, c * 2), (g, d * 2, g * 2)], beat=0.4, bars=4)
    sounds.music(os.path.join(assets, "music", "wildmark.wav"), "wildmark",
                 [(a, c, e), (d, f, a * 2), (e, g, d * 2 / 2 * 2), (a, e, a * 2)], beat=0.45, bars=4)
    # The front screen's title music, slower than either level's.
    b = 246.9
    sounds.music_ogg(os.path.join(assets, "audio", "MainMenu.ogg"), "title",
                     [(d, f, a * 2), (b, d, g), (c, e, a * 2), (a, c * 2, e * 2)], beat=0.6, bars=4)


README = """# Starter data

Everything under `assets/` and `levels/` that is listed here was made by
`tools/make_starter_data.py` (with the modules in `tools/starter_data/`); run it again
after changing the scripts rather than editing the outputs. It uses the Python 3
standard library only, and oggenc (Debian's vorbis-tools) for the one Ogg Vorbis
track, and writes the same bytes on every run.

| output | made by |
|---|---|
| `assets/characters/*.gltf`, `*.bin` (four classes, two sides, four tiers each; tiers share one `.bin`) | `starter_data/bodies.py` |
| `assets/monsters/**.glb` (walking goblin and ratling, flying wasp) | `starter_data/creatures.py` |
| `assets/nature/`, `assets/buildings/`, `assets/scenery/` (props, the chest with its "Open" clip) | `starter_data/props.py` |
| `assets/items/models/*.glb` (one model per kind of item) | `starter_data/props.py` |
| `assets/items/items.json`, `assets/skills/skills.json`, `assets/quests/quests.json`, `assets/characters/looks.json`, `assets/skins/catalog.json`, `assets/sounds/sounds.json`, `assets/release_notes.json` | `starter_data/tables.py` |
| `levels/dorazid.json`, `levels/wildmark.json`, `levels/stages/humans.json`, `levels/stages/smorcs.json` | `starter_data/levels.py` |
| `assets/items/icons/`, `assets/skills/icons/`, `assets/ui/fantasy-rpg-toolbar-icons/`, `assets/ui/upgrade-glow-*.png`, `assets/ui/login.png`, `assets/loading-screens/` | `starter_data/pictures.py` |
| `assets/sounds/*.wav`, `assets/music/*.wav`, `assets/audio/MainMenu.ogg` (the title music) | `starter_data/sounds.py` |

The fonts, cursors, window icon, emblem and splash were there before and are not made
by this script. All of it is original and licensed with the project.
"""


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
    assets = os.path.join(root, "assets")
    make_bodies(assets)
    make_models(assets)
    write_json(os.path.join(assets, "items", "items.json"), tables.items())
    write_json(os.path.join(assets, "skills", "skills.json"), tables.skills())
    write_json(os.path.join(assets, "quests", "quests.json"), tables.quests())
    write_json(os.path.join(assets, "characters", "looks.json"), tables.looks())
    write_json(os.path.join(assets, "skins", "catalog.json"), tables.skins())
    write_json(os.path.join(assets, "release_notes.json"), tables.release_notes())
    make_pictures(assets)
    make_sounds(assets)
    for name, level in (("dorazid", levels.dorazid()), ("wildmark", levels.wildmark()),
                        ("stages/humans", levels.stage("humans")), ("stages/smorcs", levels.stage("smorcs"))):
        write_json(os.path.join(root, "levels", name + ".json"), level)
    with open(os.path.join(root, "README.md"), "w") as f:
        f.write(README)


if __name__ == "__main__":
    main()
