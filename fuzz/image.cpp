// Image files: the checked decoder every texture, picture, icon, cursor and glTF image
// goes through, then the icon scaler on what it decodes.
#include "engine/gpu/image_file.h"
#include "game/main/ui/ui_picture.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    zorl::read_image_header(data, size);
    const zorl::decoded_image image = zorl::decode_image(data, size, 4);
    if (image.pixels)
        vessarine::ui::fit_icon(image.pixels.get(), image.width, image.height, 16);
    return 0;
}
