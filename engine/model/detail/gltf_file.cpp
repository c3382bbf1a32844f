#include "engine/model/detail/gltf_file.h"

#include "engine/console.h"
#include "engine/files.h"
#include "engine/gpu/image_file.h"

#include <stb_image.h>
#include <tiny_gltf.h>

#include <climits>
#include <filesystem>
#include <stdexcept>

namespace zorl {

namespace {

// The reader looks for an external file first in the model's folder and then once
// more in the working directory ("./" and the URI). That second look is no file of
// the model's: it is answered "no" without a line, so that a file that is simply
// missing is reported by the reader as not found, and an escape is refused once.
bool second_look(const std::string& folder, const std::string& path)
{
    if (path.compare(0, 2, "./") != 0) {
        return false;
    }
    const std::string first = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    return first.empty() || path.compare(0, first.size(), first) != 0;
}

bool allowed(const std::string& path, void* user_data)
{
    if (!user_data) {
        return true;
    }
    const auto& folder = *static_cast<const std::string*>(user_data);
    if (gltf_path_inside_folder(folder, path)) {
        return true;
    }
    if (!second_look(folder, path)) {
        console_red({"model_gltf: refusing", path, "- external files must lie in the model's folder"});
    }
    return false;
}

} // namespace

bool gltf_load_image(tinygltf::Image* image, int index, std::string* error, std::string*, int, int,
                     const unsigned char* bytes, int size, void* user_data)
{
    const auto fail = [&](const std::string& why) {
        if (error)
            *error += "image[" + std::to_string(index) + "] " + why + "\n";
        return false;
    };
    if (image->bufferView >= 0) {
        // The reader hands over a view's bytes without checking them against its buffer
        // (it has checked both indices): a view past the end would be decoded from
        // whatever memory follows.
        const auto& document = *static_cast<const tinygltf::Model*>(user_data);
        const tinygltf::BufferView& view = document.bufferViews[std::size_t(image->bufferView)];
        const std::vector<unsigned char>& buffer = document.buffers[std::size_t(view.buffer)].data;
        if (view.byteOffset > buffer.size() || view.byteLength > buffer.size() - view.byteOffset) {
            console_red({"model_gltf: image", std::to_string(index), "runs past the end of its buffer"});
            return fail("runs past the end of its buffer");
        }
        bytes = buffer.data() + view.byteOffset;
        size = view.byteLength > std::size_t(INT_MAX) ? INT_MAX : int(view.byteLength);
    }
    const decoded_image decoded = bytes && size > 0 ? decode_image(bytes, std::size_t(size), 4) : decoded_image{};
    if (!decoded.pixels)
        return fail("is not a PNG or JPEG image that can be decoded");
    image->width = decoded.width;
    image->height = decoded.height;
    image->component = 4;
    image->bits = 8;
    image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    const std::size_t bytes_decoded = std::size_t(decoded.width) * std::size_t(decoded.height) * 4;
    image->image.assign(decoded.pixels.get(), decoded.pixels.get() + bytes_decoded);
    return true;
}

bool gltf_path_inside_folder(const std::string& folder, const std::string& path)
{
    // The reader joins folder and URI with one "/" (none when the folder already ends in one).
    std::string prefix = folder;
    if (!prefix.empty() && prefix.back() != '/') {
        prefix += '/';
    }
    if (path.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    const std::string rest = path.substr(prefix.size());
    if (rest.empty() || rest.front() == '/' || rest.front() == '\\') {
        return false;
    }
    std::size_t start = 0;
    bool first = true;
    while (start <= rest.size()) {
        std::size_t end = rest.find_first_of("/\\", start);
        if (end == std::string::npos) {
            end = rest.size();
        }
        const std::string segment = rest.substr(start, end - start);
        if (segment == ".." || (first && segment.find(':') != std::string::npos)) {
            return false; // climbs out, or a scheme or drive ("file:", "C:")
        }
        first = false;
        start = end + 1;
    }
    return true;
}

bool gltf_file_exists(const std::string& path, void* user_data)
{
    return allowed(path, user_data) && files::exists(path);
}

bool gltf_read_whole_file(std::vector<unsigned char>* out, std::string* error, const std::string& path, void* user_data)
{
    std::optional<std::string> bytes;
    if (allowed(path, user_data)) {
        bytes = files::read(path);
    }
    if (!bytes || bytes->empty()) {
        if (error) {
            *error += "could not read " + path + "\n";
        }
        return false;
    }
    out->assign(bytes->begin(), bytes->end());
    return true;
}

void load_gltf_document(const std::string& path, tinygltf::Model& document)
{
    // Images in or beside the file are decoded top row first.
    stbi_set_flip_vertically_on_load(0);

    const std::string folder = std::filesystem::path(path).parent_path().string();
    tinygltf::TinyGLTF reader;
    tinygltf::FsCallbacks callbacks{};
    callbacks.FileExists = &gltf_file_exists;
    callbacks.ExpandFilePath = &tinygltf::ExpandFilePath;
    callbacks.ReadWholeFile = &gltf_read_whole_file;
    callbacks.WriteWholeFile = &tinygltf::WriteWholeFile;
    callbacks.user_data = const_cast<std::string*>(&folder);
    reader.SetFsCallbacks(callbacks);
    reader.SetImageLoader(&gltf_load_image, &document);

    const std::optional<std::string> bytes = files::read(path);
    if (!bytes || bytes->empty()) {
        throw std::runtime_error("model_gltf: failed to load '" + path + "': could not read it");
    }
    if (bytes->size() > 0xffffffffu) {
        throw std::runtime_error("model_gltf: failed to load '" + path + "': the file is too large");
    }
    std::string error;
    std::string warning;
    const bool binary = path.size() >= 4 && path.compare(path.size() - 4, 4, ".glb") == 0;
    const auto length = static_cast<unsigned int>(bytes->size());
    const bool ok = binary ? reader.LoadBinaryFromMemory(&document, &error, &warning,
                                                         reinterpret_cast<const unsigned char*>(bytes->data()), length,
                                                         folder, tinygltf::REQUIRE_VERSION)
                           : reader.LoadASCIIFromString(&document, &error, &warning, bytes->data(), length, folder,
                                                        tinygltf::REQUIRE_VERSION);
    if (!warning.empty()) {
        console_yellow({"model_gltf:", path, "warning:", warning});
    }
    if (!ok) {
        throw std::runtime_error("model_gltf: failed to load '" + path +
                                 "': " + (error.empty() ? "unknown error" : error));
    }
}

} // namespace zorl
