/*
 * Runs ImGui without a window by writing input into its IO state, stepping frames and reading the
 * resulting draw lists back as text. A frame goes through begin, the optional host window, the
 * caller's draw function and end; click and press are short series of such frames. The text
 * queries share drawn_quads, so they describe the last ended frame. Fonts have to be chosen before
 * the first begin, which otherwise falls back to ImGui's own.
 */
#include "tests/support/imgui_frame.h"

#include "game/main/ui/ui_fonts.h"
#include "game/main/ui/ui_style.h"
#include "tests/support/paths.h"

#include <imgui_internal.h>

#include <cstdint>
#include <map>
#include <optional>
#include <tuple>

namespace zorl::test {

namespace {

// The pointer leads into the harness's own string and holds only until that string next changes.
const char* read_clipboard(void* user) { return static_cast<std::string*>(user)->c_str(); }

void write_clipboard(void* user, const char* text) { *static_cast<std::string*>(user) = text ? text : ""; }

} // namespace

imgui_frame::imgui_frame(ImVec2 display_size)
{
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = display_size;
    io.DeltaTime = 1.0f / 60.0f;
    // With no file names, ImGui neither loads nor saves window settings, so one test's layout
    // cannot reach the next.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // Each named key is its own index into KeysDown, as a back end would map them.
    for (int k = 0; k < ImGuiKey_COUNT; ++k)
        io.KeyMap[k] = k;
    io.GetClipboardTextFn = read_clipboard;
    io.SetClipboardTextFn = write_clipboard;
    // ImGui keeps this address for the context's life, one reason the harness must not be copied.
    io.ClipboardUserData = &clipboard_;
}

imgui_frame::~imgui_frame()
{
    // Another harness may have made its own context current since, and EndFrame works on the
    // current one.
    ImGui::SetCurrentContext(context_);
    // A test can leave between begin and end; the open frame is closed before its context goes.
    if (in_frame_)
        ImGui::EndFrame();
    ImGui::DestroyContext(context_);
}

bool imgui_frame::use_game_fonts()
{
    ImGui::SetCurrentContext(context_);
    vessarine::ui::load_fonts((data_dir() / "assets").string());
    vessarine::ui::apply_style();
    const vessarine::ui::font_set& set = vessarine::ui::fonts();
    return set.title && set.heading && set.button && set.large_body && set.body && set.small;
}

void imgui_frame::begin()
{
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // Fonts already loaded by use_game_fonts win; the built-in one is added only to an empty
    // atlas.
    if (io.Fonts->Fonts.Size == 0)
        io.Fonts->AddFontDefault();
    if (!io.Fonts->IsBuilt()) {
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        // Called for its side effect of building the atlas, which NewFrame requires; the pixels
        // themselves are not used here.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        // Any non-zero id will do with no renderer. One already set by a real renderer is kept.
        if (!io.Fonts->TexID)
            io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(1)));
    }
    // NewFrame takes in the wheel, so clearing it has to wait until afterwards; cleared earlier,
    // the scroll would be lost.
    ImGui::NewFrame();
    in_frame_ = true;
    // Typed text and the wheel last one frame.
    io.MouseWheel = 0.0f;
}

void imgui_frame::end()
{
    ImGui::Render();
    in_frame_ = false;
}

void imgui_frame::begin_host()
{
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("##harness-host", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                     ImGuiWindowFlags_NoBringToFrontOnFocus);
    // Always beneath every other window: windows made with the same flag (HUD
    // overlays) are put at the bottom of the display order when they are made, and
    // would otherwise sit under the host, which then takes their mouse.
    ImGui::BringWindowToDisplayBack(ImGui::GetCurrentWindow());
}

void imgui_frame::step(const std::function<void()>& draw, int frames)
{
    for (int n = 0; n < frames; ++n) {
        begin();
        if (host_window_)
            begin_host();
        if (draw)
            draw();
        if (host_window_)
            ImGui::End();
        end();
    }
}

std::string imgui_frame::text_of(const std::function<void()>& draw)
{
    step(draw);
    return drawn_text();
}

std::string imgui_frame::drawn_text() const
{
    std::string text;
    for (const drawn_glyph& g : drawn_quads())
        text += g.utf8;
    return text;
}

bool imgui_frame::text_centre(const std::string& text, ImVec2& centre, int occurrence) const
{
    ImVec2 min, max;
    // On failure centre keeps the caller's value, so the result must be checked before using it.
    if (!text_rect(text, min, max, occurrence))
        return false;
    centre = ImVec2((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
    return true;
}

bool imgui_frame::text_rect(const std::string& text, ImVec2& min, ImVec2& max, int occurrence) const
{
    return drawn_text_rect(drawn_quads(), text, min, max, occurrence);
}

std::vector<drawn_glyph> imgui_frame::drawn_quads() const
{
    ImGui::SetCurrentContext(context_);
    return drawn_glyphs_of_current_context();
}

std::vector<imgui_frame::glyph> imgui_frame::drawn_glyphs() const
{
    std::vector<glyph> out;
    for (const drawn_glyph& g : drawn_quads())
        out.push_back({g.codepoint, ImVec2((g.min.x + g.max.x) / 2, (g.min.y + g.max.y) / 2), g.colour});
    return out;
}

std::vector<imgui_frame::glyph> imgui_frame::find_text(const std::string& text) const
{
    const std::string wanted = squeezed(text);
    std::vector<glyph> out;
    // An empty string would match at every position, so it is answered with no places at all.
    if (wanted.empty())
        return out;
    const std::vector<drawn_glyph> quads = drawn_quads();
    std::string shown;
    std::vector<std::size_t> glyph_of_byte; // the glyph each byte of shown came from
    for (std::size_t n = 0; n < quads.size(); ++n) {
        shown += quads[n].utf8;
        // Bytes just appended are filled with this glyph's index, earlier ones stay. A two-byte
        // character followed by "a" gives 0, 0, 1, so a byte offset from find leads back to its
        // glyph.
        glyph_of_byte.resize(shown.size(), n);
    }
    // Moving on by one byte also finds overlapping runs: "aa" in "aaa" is reported twice.
    for (std::size_t at = shown.find(wanted); at != std::string::npos; at = shown.find(wanted, at + 1)) {
        const drawn_glyph& g = quads[glyph_of_byte[at]];
        out.push_back({g.codepoint, ImVec2((g.min.x + g.max.x) / 2, (g.min.y + g.max.y) / 2), g.colour});
    }
    return out;
}

void imgui_frame::mouse(ImVec2 pos, bool down)
{
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = pos;
    io.MouseDown[0] = down;
}

// The first frame lets ImGui see the pointer over the item before the button goes down. An
// ordinary button reports its press on release, in the third frame, so draw runs three times and
// must bear that.
void imgui_frame::click(ImVec2 pos, const std::function<void()>& draw)
{
    mouse(pos, false);
    step(draw);
    mouse(pos, true);
    step(draw);
    mouse(pos, false);
    step(draw);
}

void imgui_frame::wheel(float lines)
{
    ImGui::SetCurrentContext(context_);
    ImGui::GetIO().MouseWheel = lines;
}

void imgui_frame::key(ImGuiKey key, bool down)
{
    ImGui::SetCurrentContext(context_);
    ImGui::GetIO().KeysDown[key] = down;
}

void imgui_frame::press(ImGuiKey which, const std::function<void()>& draw)
{
    key(which, true);
    step(draw);
    key(which, false);
    step(draw);
}

void imgui_frame::type(const std::string& utf8)
{
    ImGui::SetCurrentContext(context_);
    ImGui::GetIO().AddInputCharactersUTF8(utf8.c_str());
}

// Stays held over later frames until called with false, as shift does.
void imgui_frame::ctrl(bool down)
{
    ImGui::SetCurrentContext(context_);
    ImGui::GetIO().KeyCtrl = down;
}

void imgui_frame::shift(bool down)
{
    ImGui::SetCurrentContext(context_);
    ImGui::GetIO().KeyShift = down;
}

void imgui_frame::set_clipboard(const std::string& text) { clipboard_ = text; }

ImDrawData* imgui_frame::draw_data() const
{
    ImGui::SetCurrentContext(context_);
    return ImGui::GetDrawData();
}

bool imgui_frame::window_rect(const char* name, ImVec2& min, ImVec2& max) const
{
    ImGui::SetCurrentContext(context_);
    const ImGuiWindow* window = ImGui::FindWindowByName(name);
    // ImGui hashes a name only from "###" on, so a window titled "Chat###chat" is found here by
    // "chat".
    if (!window)
        window = ImGui::FindWindowByName(("###" + std::string(name)).c_str()); // the kit's windows
    if (!window)
        return false;
    // ImGui remembers windows that are no longer drawn, so a rectangle does not prove that the
    // window was in the last frame.
    min = window->Pos;
    max = ImVec2(window->Pos.x + window->Size.x, window->Pos.y + window->Size.y);
    return true;
}

scratch_draw_list::scratch_draw_list() : list_(ImGui::GetDrawListSharedData())
{
    // The reset comes first because it creates the draw command that the clip rectangle and
    // texture are then written to.
    list_._ResetForNewFrame();
    list_.PushClipRectFullScreen();
    list_.PushTextureID(ImGui::GetIO().Fonts->TexID);
}

std::vector<ImDrawVert> scratch_draw_list::vertices(int first) const
{
    // first may be at most the current vertex count, where the result is empty. Noting the count
    // before painting and passing it here gives just the new vertices.
    return std::vector<ImDrawVert>(list_.VtxBuffer.Data + first, list_.VtxBuffer.Data + list_.VtxBuffer.Size);
}

} // namespace zorl::test
