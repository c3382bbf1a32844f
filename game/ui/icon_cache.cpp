/*
 * Turns picture names, item ids and status effects into shared textures, keeping failures as null
 * entries so they are not retried. Requests by name or item reach load, which alone calls the
 * maker and holds back its exceptions. Status effects are first resolved to a skill's picture name
 * or an item id, then take those same routes. The id variants reduce the resulting pointer to a GL
 * name.
 */
#include "game/ui/icon_cache.h"

#include "engine/console.h"
#include "engine/gpu/texture.h"
#include "game/data/asset_path.h"
#include "game/items/item_defs.h"
#include "game/world/skills.h"
#include "game/world/status_effects.h"

#include <exception>
#include <utility>

namespace vessarine {

namespace {

std::uint32_t gl_name(const std::shared_ptr<zorl::texture>& texture) { return texture ? texture->id() : 0; }

} // namespace

icon_cache::icon_cache(std::string assets_folder)
    : icon_cache(std::move(assets_folder),
                 [](const std::string& path) { return std::make_shared<zorl::texture>(path, false, 0); })
{
}

icon_cache::icon_cache(std::string assets_folder, texture_maker maker)
    : assets_folder_(std::move(assets_folder))
    , maker_(std::move(maker))
{
}

std::shared_ptr<zorl::texture> icon_cache::load(const std::string& path)
{
    // The test is for the key, not the pointer: a null entry counts as found, which is what stops
    // a failed picture from being made and logged again.
    if (const auto found = pictures_.find(path); found != pictures_.end())
        return found->second;
    std::shared_ptr<zorl::texture> texture;
    try {
        texture = maker_(path);
    } catch (const std::exception& e) {
        zorl::console_red({"icons: could not load", path, ":", e.what()});
        texture.reset();
    } catch (...) {
        zorl::console_red({"icons: could not load", path, ":", "unknown error"});
        texture.reset();
    }
    pictures_.emplace(path, texture);
    return texture;
}

bool icon_cache::refuse_unsafe(std::string_view name, const std::string& what)
{
    if (is_safe_asset_path(name))
        return false;
    zorl::console_red({"icons: could not load", what, ":", "not a relative path inside the assets folder"});
    return true;
}

std::shared_ptr<zorl::texture> icon_cache::icon(std::string_view name)
{
    if (name.empty())
        return nullptr;
    path_.assign(assets_folder_).append("/").append(name);
    // Looked up before the safety check, so a refused name finds its null entry here and logs no
    // second line.
    if (const auto found = pictures_.find(path_); found != pictures_.end())
        return found->second;
    // Names come from skills.json, items.json and the like: one that would leave the
    // assets folder is refused once and kept as failed.
    if (refuse_unsafe(name, path_)) {
        pictures_.emplace(path_, nullptr);
        return nullptr;
    }
    return load(path_);
}

std::uint32_t icon_cache::icon_id(std::string_view name) { return gl_name(icon(name)); }

std::shared_ptr<zorl::texture> icon_cache::item_icon(const std::string& item_id)
{
    // Keyed by item id, above the path-keyed pictures_: two items whose icon paths are equal hold
    // the same texture.
    if (const auto found = item_icons_.find(item_id); found != item_icons_.end())
        return found->second;
    const item_def* def = find_item_def(item_id);
    if (!def) {
        // Ids from chat links are anybody's text: they share the placeholder's one
        // picture entry instead of each growing the item map.
        if (placeholder_path_.empty())
            placeholder_path_ = item_icon_path(assets_folder_, item_def{});
        return load(placeholder_path_);
    }
    std::shared_ptr<zorl::texture> texture;
    // An empty icon name skips the check and leaves the path to item_icon_path. A refused one
    // leaves texture null, and storing that below keeps the refusal to one line per item id.
    if (def->icon.empty() || !refuse_unsafe(def->icon, assets_folder_ + "/" + def->icon))
        texture = load(item_icon_path(assets_folder_, *def));
    item_icons_.emplace(item_id, texture);
    return texture;
}

std::uint32_t icon_cache::item_icon_id(const std::string& item_id) { return gl_name(item_icon(item_id)); }

std::shared_ptr<zorl::texture> icon_cache::icon_for_status(const status_effect& effect)
{
    // The cause is tried fully before the id. For example, a cause naming a skill without an icon
    // and no item falls through to the id.
    for (const std::string* name : {&effect.cause, &effect.id}) {
        if (name->empty())
            continue;
        if (const skill* found = find_skill(*name); found && !found->icon.empty())
            return icon(found->icon);
        if (find_item_def(*name))
            return item_icon(*name);
    }
    return nullptr;
}

std::uint32_t icon_cache::icon_id_for_status(const status_effect& effect) { return gl_name(icon_for_status(effect)); }

} // namespace vessarine
