// The one check an asset path from game data (a level's models, textures and music
// tracks, the icons of items and skills, the models of looks and items) passes
// before a file path is made from it, and the one way that file path
// is made, so that what validation looks at is the file that loading opens.
#pragma once

#include <string>
#include <string_view>

namespace vessarine {

// True for a relative path with "/" separators that stays inside the folder it is
// joined to: not empty, no leading "/", no backslash, no ".." segment, no control
// characters.
bool is_safe_asset_path(std::string_view path);

// The folder and the relative path joined as filesystem paths, in generic form
// ("assets" and "props/tree.glb" give "assets/props/tree.glb").
std::string asset_file_path(const std::string& folder, const std::string& relative);

} // namespace vessarine
