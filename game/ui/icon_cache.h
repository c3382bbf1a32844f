// The one cache of interface pictures: item icons, skill icons, status-effect icons
// and any picture named under the assets folder. Each picture is read and uploaded
// on its first request and kept for the run; later requests are map lookups, so
// panels may ask every frame. A picture that failed is kept as failed and never
// tried again.
//
// One cache per run, made by play at start-up and destroyed at shutdown after the
// panels; others hold a plain pointer. Main thread only (it makes GL textures);
// nothing here throws.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace zorl {
class texture;
}

namespace vessarine {

struct status_effect;

class icon_cache {
public:
    // How a picture becomes a texture; the default reads the file, not flipped, with
    // nearest filtering. Tests give their own.
    using texture_maker = std::function<std::shared_ptr<zorl::texture>(const std::string& path)>;

    explicit icon_cache(std::string assets_folder);
    icon_cache(std::string assets_folder, texture_maker maker);

    // The picture at the full path as given. The first call makes the texture (a
    // maker that throws leaves one "icons: could not load" line and an empty entry).
    std::shared_ptr<zorl::texture> load(const std::string& path);
    // load of the assets folder, "/" and the name; empty for an empty name. A name
    // that is no safe relative asset path (is_safe_asset_path) is not loaded: one
    // "icons: could not load" line, and an empty entry under the joined path.
    std::shared_ptr<zorl::texture> icon(std::string_view name);
    // The GL name of icon's texture; 0 for an empty name or an empty entry.
    std::uint32_t icon_id(std::string_view name);
    // The item's icon; an id without a definition gets the placeholder picture. An
    // icon named as no safe relative asset path is refused as icon refuses it.
    std::shared_ptr<zorl::texture> item_icon(const std::string& item_id);
    std::uint32_t item_icon_id(const std::string& item_id);
    // The skill or item the effect came from (its cause), else its own id.
    std::shared_ptr<zorl::texture> icon_for_status(const status_effect& effect);
    std::uint32_t icon_id_for_status(const status_effect& effect);

    const std::string& assets_folder() const { return assets_folder_; }
    std::size_t picture_count() const { return pictures_.size(); }
    std::size_t item_icon_count() const { return item_icons_.size(); }

private:
    // True (after one console line naming what) when the name is no safe asset path.
    static bool refuse_unsafe(std::string_view name, const std::string& what);

    std::string assets_folder_;
    std::map<std::string, std::shared_ptr<zorl::texture>, std::less<>> item_icons_;
    std::map<std::string, std::shared_ptr<zorl::texture>, std::less<>> pictures_;
    std::string placeholder_path_; // found on first need, which asks the file system once
    std::string path_;             // icon's path, kept so that a warm lookup allocates nothing
    texture_maker maker_;
};

} // namespace vessarine
