/*
 * Builds the assets, tables and wiring needed to run other players' avatars from a hand-fed player
 * list. write_avatar_assets fills a folder and loads shared tables from it, so it comes before any
 * avatar_world that relies on them; unload_avatar_tables empties those tables again. Each step
 * copies statuses from the client's entries into the units, updates the avatars and dispatches the
 * events, which the constructor's listener turns into lines of text for take_events().
 */
#include "tests/support/avatar_world.h"

#include "engine/scene/material.h"
#include "engine/scene/scene_3d.h"
#include "game/front/looks.h"
#include "game/front/skin_catalogue.h"
#include "game/items/item_defs.h"
#include "game/net/message_kind.h"
#include "game/net/message_writer.h"
#include "game/world/player.h"
#include "game/world/world_event.h"
#include "tests/support/held_item_gltf.h"
#include "tests/support/humanoid_gltf.h"
#include "tests/support/humanoid_rig.h"
#include "tests/support/skin_catalogue_reset.h"

namespace zorl::test {

namespace {

using vessarine::item_def;
using vessarine::item_kind;
using vessarine::rarity;

// Only human warriors have rare and epic bodies. The epic path names a file that
// write_avatar_assets does not write, so that tier asks for a model the folder lacks.
const char* const looks_file = R"({"classes": {
    "warrior": {"models": {"humans": {"common": "bodies/hero.glb", "rare": "bodies/hero_rare.glb",
                                      "epic": "bodies/missing.glb"},
                           "smorcs": {"common": "bodies/hero.glb"}}},
    "rogue": {"models": {"humans": {"common": "bodies/plain.glb"}}}}})";

// shadow_garb has a body for humans and an ambience; plain_cloak has neither and names no class.
const char* const skins_file = R"({"skins": [
    {"id": "shadow_garb", "name": "Shadow Garb", "class": "warrior",
     "models": {"humans": "bodies/shadow.glb"},
     "ambience": {"weapon_light": true, "sheen": {"amount": 0.5, "colour": [0.2, 0.3, 1.0]},
                  "effects": [{"bone": "mixamorig:Head", "particles": {"style": "spark", "count": 4}}]}},
    {"id": "plain_cloak", "name": "Plain Cloak"}]})";

// The rig skins and hands hang on: the generated humanoid with mixamo's names for the
// joints they use. Without the spine, no joint of it is the spine.
zorl::skeleton named_rig(bool with_spine)
{
    rig_options options;
    options.prefix = "mixamorig:";
    zorl::skeleton rig = make_humanoid_rig(options);
    // Keys are joint names without the prefix; a joint that is not listed keeps its name.
    std::map<std::string, std::string> names = {
        {"hips", "Hips"}, {"neck", "Neck"}, {"head", "Head"}, {"hand.h", "RightHand"}, {"hand.l", "LeftHand"}};
    if (with_spine) {
        names["spine0"] = "Spine";
        names["spine1"] = "Spine1";
        names["spine2"] = "Spine2";
    }
    // Joint names must be at least as long as the prefix, or substr throws. For example,
    // "mixamorig:hips" loses its first 10 characters, matches "hips" and becomes "mixamorig:Hips".
    for (zorl::joint& joint : rig.joints)
        if (const auto found = names.find(joint.name.substr(options.prefix.size())); found != names.end())
            joint.name = options.prefix + found->second;
    return rig;
}

std::string body_glb(bool with_spine, bool with_stunned)
{
    const zorl::skeleton rig = named_rig(with_spine);
    std::vector<std::shared_ptr<zorl::animation_clip>> clips;
    for (const char* name : {"Idle", "Walk", "Run", "Death", "RecieveHit", "Spell1", "Slash"})
        clips.push_back(make_wave_clip(rig, name, 1.0f, 5.0f));
    if (with_stunned)
        clips.push_back(make_wave_clip(rig, "Stunned2", 1.0f, 5.0f));
    return humanoid_gltf(rig, clips, "Hero").glb();
}

item_def item(const char* id, item_kind kind, rarity r, const char* model, float tip)
{
    item_def out;
    out.id = id;
    out.name = id;
    out.kind = kind;
    out.rarity = r;
    out.model = model;
    out.hold.tip = tip;
    return out;
}

} // namespace

void write_avatar_assets(const temp_dir& assets)
{
    // The same bytes go to three paths, so these bodies differ in file name alone and cannot be
    // told apart by their content.
    const std::string hero = body_glb(true, true);
    assets.write("bodies/hero.glb", hero);
    assets.write("bodies/hero_rare.glb", hero);
    assets.write("bodies/shadow.glb", hero);
    // The one body without a spine and without the "Stunned2" clip.
    assets.write("bodies/plain.glb", body_glb(false, false));
    assets.write("items/blade.glb", rod_glb(0.8f, 0.03f, {0.8f, 0.8f, 0.85f, 1.0f}));
    assets.write("items/staff.glb", rod_glb(1.4f, 0.035f, {0.45f, 0.3f, 0.2f, 1.0f}));
    assets.write("items/bow.glb", rod_glb(1.0f, 0.02f, {0.5f, 0.35f, 0.1f, 1.0f}));
    assets.write("characters/looks.json", looks_file);
    assets.write("skins/catalog.json", skins_file);

    // The looks and the skins are read from this folder, so their files have to be written before
    // this point.
    vessarine::looks::load(assets.path().string());
    auto& table = vessarine::item_defs();
    // The table is shared and outlives this call; without the clear, a second call would list each
    // item twice.
    table.clear();
    // The tips of blade, staff and bow repeat the first argument of their rods above (0.8, 1.4 and
    // 1.0), so change each pair together.
    table.push_back(item("blade", item_kind::sword, rarity::common, "items/blade.glb", 0.8f));
    table.push_back(item("staff", item_kind::staff, rarity::common, "items/staff.glb", 1.4f));
    table.push_back(item("bow", item_kind::bow, rarity::common, "items/bow.glb", 1.0f));
    table.push_back(item("tunic", item_kind::armor, rarity::common, "", 0));
    // A second common armour: going from tunic to vest changes the item but not its rarity.
    table.push_back(item("vest", item_kind::armor, rarity::common, "", 0));
    table.push_back(item("mail", item_kind::armor, rarity::rare, "", 0));
    table.push_back(item("plate", item_kind::armor, rarity::epic, "", 0));
    vessarine::test::forget_skin_catalogue();
    vessarine::skin_catalogue::load(assets.path().string());
}

void unload_avatar_tables()
{
    vessarine::looks::all().clear();
    vessarine::item_defs().clear();
    vessarine::test::forget_skin_catalogue();
}

vessarine::net::player_entry avatar_entry(std::uint32_t id, const std::string& name, float x, float z)
{
    vessarine::net::player_entry entry;
    entry.id = id;
    entry.name = name;
    entry.side = "humans";
    entry.class_name = "warrior";
    entry.weapon = "blade";
    entry.armour = "tunic";
    entry.health = 100;
    entry.max_health = 100;
    entry.level = 12;
    entry.shown_x = x;
    entry.shown_z = z;
    return entry;
}

std::vector<std::uint8_t> party_roster_body(const std::vector<std::uint32_t>& ids)
{
    vessarine::net::message_writer w(vessarine::net::message_kind::party_roster);
    // The count is a single byte, so a roster can hold at most 255 ids; 256 would be written as 0.
    // Each id is followed by the same six filler values, in an order the reader has to share.
    w.put_u8(std::uint8_t(ids.size()));
    for (const std::uint32_t id : ids) {
        w.put_u32(id);
        w.put_string("member");
        w.put_string("warrior");
        w.put_f32(100);
        w.put_f32(100);
        w.put_vec3(0, 0, 0);
        w.put_string("town/square");
    }
    return w.bytes();
}

avatar_world::avatar_world(const temp_dir& assets, std::shared_ptr<zorl::scene_3d> into)
    : scene(into ? std::move(into) : std::make_shared<zorl::scene_3d>())
    , dresser(assets.path().string())
{
    units.set_events(&events);
    // The name is stored at the spawn because a unit has left the list by the time its despawned
    // event arrives. A unit added and removed between two dispatches is not found even for its
    // spawned event, and both lines then end in an empty name.
    events.listen([this](const vessarine::world_event& e) {
        if (e.kind == vessarine::world_event_kind::spawned) {
            if (const auto who = units.find(e.subject))
                unit_names[e.subject] = who->name();
            recorded.push_back("spawned " + unit_names[e.subject]);
        } else if (e.kind == vessarine::world_event_kind::despawned) {
            recorded.push_back("despawned " + unit_names[e.subject]);
        }
    });
    // The values play gives its status looks.
    const auto look = [](glm::vec3 ambient, glm::vec3 diffuse, glm::vec3 specular, float shininess, float dissolve,
                         int blend) {
        auto m = std::make_shared<zorl::material>();
        m->set_ambient(ambient);
        m->set_diffuse(diffuse);
        m->set_specular(specular);
        m->set_shininess(shininess);
        // At a dissolve of 1 the blend argument is not used and the material keeps its own default
        // mode.
        if (dissolve < 1) {
            m->set_dissolve(dissolve);
            m->set_blend_mode(blend);
        }
        return m;
    };
    looks[0] = look({0.35f, 0.35f, 0.35f}, {1, 1, 1}, {0, 0, 0}, 2, 0.35f, 2);
    // Stays at the material's defaults, unlike the other four.
    looks[1] = std::make_shared<zorl::material>();
    looks[2] = look({0.42f, 0.22f, 0.62f}, {0.72f, 0.46f, 1.0f}, {0, 0, 0}, 2, 0.6f, 2);
    looks[3] = look({0.95f, 0.3f, 0.08f}, {1.0f, 0.46f, 0.18f}, {0.4f, 0.14f, 0.04f}, 12, 1, 0);
    looks[4] = look({0.46f, 0.06f, 0.05f}, {0.95f, 0.24f, 0.2f}, {0.15f, 0.02f, 0.02f}, 8, 1, 0);
    // The avatars get pointers to members of this object, so it must stay where it was built: a
    // copied or moved avatar_world would still point at the old one.
    others.client = &client;
    others.scene = scene;
    others.units = &units;
    others.wardrobe = &dresser;
    others.held_item_text = assets.path().string();
    // The address of the shared pointer, not of a player, so a test can set user later without
    // wiring it again.
    others.local_player = &user;
    for (std::size_t i = 0; i < looks.size(); ++i)
        others.status_looks[i] = looks[i];
}

// Runs while the client, scene and units that others points to still exist, since members are
// destroyed after this body. A scene passed in by the caller may live on afterwards.
avatar_world::~avatar_world() { others.free_nodes(); }

vessarine::remote_players::avatar* avatar_world::find(std::uint32_t id)
{
    const auto found = others.avatars.find(id);
    return found == others.avatars.end() ? nullptr : found->second.get();
}

// Replaces a unit's effects as a whole, so effects a test added directly are lost at the next step
// if the player has an entry. Entries without an avatar or unit are passed over.
void avatar_world::copy_statuses()
{
    for (const vessarine::net::player_entry& entry : client.players()) {
        if (auto* a = find(entry.id); a && a->unit)
            a->unit->effects() = entry.statuses;
    }
}

void avatar_world::step(float dt)
{
    copy_statuses();
    others.update(dt);
    // Comes last so that what the update posted is already recorded when step returns.
    events.dispatch();
}

// Looks at direct children of the scene only; a null object gives false.
bool avatar_world::in_scene(const std::shared_ptr<zorl::object_3d>& object) const
{
    return object && scene->children().count(object) != 0;
}

// Empties recorded but keeps unit_names, so a unit whose spawn was already taken still has its
// name when it despawns.
std::vector<std::string> avatar_world::take_events()
{
    std::vector<std::string> out;
    out.swap(recorded);
    return out;
}

} // namespace zorl::test
