// glTF and GLB files: the reader with the engine's file and image callbacks, then
// every accessor through the engine's checked accessor reader (what the model builds
// its meshes, skins and clips from; the GL upload is left out).
#include "engine/files.h"
#include "engine/model/detail/gltf_accessor.h"
#include "engine/model/detail/gltf_file.h"

#include <tiny_gltf.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

// Serves the input as the one file of the "fuzz" folder; nothing else exists.
class one_file : public zorl::files::source {
public:
    std::string bytes;
    std::optional<std::string> read(const std::string& path) override
    {
        if (path == "fuzz/model.gltf" || path == "fuzz/model.glb")
            return bytes;
        return std::nullopt;
    }
    bool exists(const std::string& path) override { return path == "fuzz/model.gltf" || path == "fuzz/model.glb"; }
};

std::shared_ptr<one_file> file = std::make_shared<one_file>();

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zorl::files::set_source(file);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    file->bytes.assign(reinterpret_cast<const char*>(data), size);
    const bool binary = size >= 4 && std::memcmp(data, "glTF", 4) == 0;
    tinygltf::Model document;
    try {
        zorl::load_gltf_document(binary ? "fuzz/model.glb" : "fuzz/model.gltf", document);
    } catch (const std::runtime_error&) {
        return 0;
    }
    for (int i = 0; i < int(document.accessors.size()); ++i)
        zorl::read_accessor(document, i);
    return 0;
}
