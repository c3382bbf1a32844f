// Reading a glTF 2.0 file (text ".gltf" or binary ".glb") into a parsed document through
// the engine's file layer. External buffers and images come through the same layer, and
// only from inside the model's own folder: a URI that is absolute, names a scheme or a
// drive, or climbs out with ".." is refused.
#pragma once

#include <string>
#include <vector>

namespace tinygltf {
class Model;
struct Image;
} // namespace tinygltf

namespace zorl {

// The glTF reader's file callbacks. user_data, when not null, points at the model's folder
// (a std::string); paths outside it are refused. Reading appends "could not read " + path
// + "\n" to error (when given) for a file the layer cannot give.
bool gltf_file_exists(const std::string& path, void* user_data);
bool gltf_read_whole_file(std::vector<unsigned char>* out, std::string* error, const std::string& path,
                          void* user_data);

// The reader's image callback: decodes through zorl::decode_image into 8-bit RGBA.
// user_data is the document being read; an image's buffer view must lie inside its
// buffer (a red line says when it does not). An image that is refused or cannot be
// decoded fails the load, as the reader's own decoder does, with a line in error.
bool gltf_load_image(tinygltf::Image* image, int index, std::string* error, std::string* warning, int width, int height,
                     const unsigned char* bytes, int size, void* user_data);

// True when path, as the reader forms it from the model's folder and a URI, names a file in
// that folder or below it.
bool gltf_path_inside_folder(const std::string& folder, const std::string& path);

// Parses the file at path. Throws std::runtime_error ("model_gltf: failed to load '<path>':
// ...") when it cannot be read or parsed; library warnings become a yellow console line.
void load_gltf_document(const std::string& path, tinygltf::Model& document);

} // namespace zorl
