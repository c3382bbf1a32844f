// Image files along every path on which the client decodes them, under the engine's
// own window (its GL context and its X error handler), made once: a texture from its
// file as a level's ground loads one (flipped, mipmapped), a level's picture on the
// loading screen (its header, then a texture from the file, drawn into a loading
// frame), the cursor set and the window's icon. The input is every one of those
// files. An X request the server refuses counts as a finding, as a crash does: the
// handler would only log it, but the client must never send one (the server refused
// a cursor whose hot spot lay off its picture, and an icon too large for one request,
// before they were mended).
//
// The input is also decoded twice, the decoder's fresh memory filled first with 0 and
// then with 255: pictures that differ were made of memory the file never wrote, which
// the sanitizers do not see, and count as a finding too.
//
// Needs an X display (xvfb-run), and LSAN_OPTIONS=suppressions=tests/sanitizers/lsan.supp
// for what the GL driver keeps until exit.
#include "engine/files.h"
#include "engine/gpu/image_file.h"
#include "engine/gpu/texture.h"
#include "engine/platform/window_glfw.h"
#include "engine/platform/x_errors.h"
#include "game/data/asset_source.h"
#include "game/level/loading_screen.h"
#include "game/main/cursors.h"
#include "game/main/ui/ui_picture.h"
#include "fuzz/support/stb_fill.h"

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>
#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

const std::string assets = "fuzz";
const std::string picture_folder = assets + "/loading-screens";
const std::string ground_texture = assets + "/textures/ground.png";

// Serves the input under each name the paths read, through the engine's file layer and
// the game's asset source alike, as the asset bundles are served; nothing else exists.
class input_files : public zorl::files::source, public vessarine::asset_source {
public:
    std::string bytes;

    std::optional<std::string> read(const std::string& path) override
    {
        return exists(path) ? std::optional<std::string>(bytes) : std::nullopt;
    }
    bool exists(const std::string& path) override
    {
        return path == ground_texture || path == picture_folder + "/dorazid.png" ||
            path == assets + "/ui/app-icon.png" || path == assets + "/ui/magic-cursors-pack/24x24px/Cursor Default.png";
    }
    std::vector<std::string> list(const std::string&) override { return {}; }
};

std::shared_ptr<input_files> files = std::make_shared<input_files>();
// Kept to the end: its destructor ends GLFW.
zorl::window_glfw* window = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zorl::files::set_source(files);
    vessarine::set_asset_source(files);
    window = new zorl::window_glfw(320, 200, "fuzz");
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1280.0f, 800.0f);
    io.IniFilename = nullptr;
    unsigned char* atlas = nullptr;
    int atlas_width = 0, atlas_height = 0;
    io.Fonts->GetTexDataAsRGBA32(&atlas, &atlas_width, &atlas_height);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    files->bytes.assign(reinterpret_cast<const char*>(data), size);
    const int x_errors = zorl::x_errors_logged();

    std::string pictures[2];
    for (int pass = 0; pass < 2; ++pass) {
        fuzz::set_stb_fill_byte(pass == 0 ? 0 : 255);
        const zorl::decoded_image image = zorl::decode_image(data, size, 4);
        if (image.pixels)
            pictures[pass] = std::to_string(image.width) + " x " + std::to_string(image.height) + ":" +
                std::string(reinterpret_cast<const char*>(image.pixels.get()),
                            std::size_t(image.width) * std::size_t(image.height) * 4);
    }
    fuzz::set_stb_fill_byte(0xff);
    if (pictures[0] != pictures[1]) {
        std::fprintf(stderr, "the picture is made of memory the file never wrote\n");
        std::abort();
    }

    // The one caller that flips: a level's ground.
    {
        const zorl::texture ground(ground_texture, true, 1);
    }

    {
        vessarine::loading_screen screen(nullptr, nullptr, picture_folder);
        screen.choose_picture("dorazid");
        vessarine::loading_frame frame;
        frame.width = 1280.0f;
        frame.height = 800.0f;
        frame.picture = screen.current_picture;
        frame.name = "Dorazid";
        frame.message = "Loading";
        frame.fraction = 0.5f;
        ImGui::NewFrame();
        vessarine::draw_loading_frame(ImGui::GetBackgroundDrawList(), frame);
        ImGui::EndFrame();
    }

    {
        vessarine::cursors set(window->glfw_window(), assets);
        set.use(vessarine::cursor_kind::normal);
    }

    vessarine::ui::set_window_icon(window->glfw_window(), assets);

    XSync(glfwGetX11Display(), False);
    if (zorl::x_errors_logged() != x_errors) {
        std::fprintf(stderr, "the X server refused a request made for this input\n");
        std::abort();
    }
    return 0;
}
