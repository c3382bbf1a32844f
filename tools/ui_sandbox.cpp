// ui_sandbox: draws one interface panel with sample contents in the game's fonts and
// theme, off screen, and saves it as a PNG, for looking at a panel without playing.
//
//   ui_sandbox --panel chat|log|notes|bag|counter|altar|market[,...] [--assets FOLDER] [--out FILE.png]
//
// A comma-separated list draws those panels together in one picture (the item
// windows: the bag, the merchant's counter, the altar and the marketplace, which
// without a server says that nobody is selling anything).
//
// The assets folder (default "assets", as beside the game) gives the fonts and the
// item table; the sample items the chat's links name are added when the table lacks
// them. The picture goes to FILE.png (default ui_sandbox_<panel>.png). Needs a
// display with OpenGL 3.3 (Xvfb will do).
//
// Exit status: 0 when the picture was written, 1 when it could not be, 2 for a wrong
// command line.
#include "engine/console.h"
#include "game/items/item_defs.h"
#include "game/main/ui/ui_fonts.h"
#include "game/main/ui/ui_style.h"
#include "game/items/traders.h"
#include "game/net/client.h"
#include "game/ui/altar_panel.h"
#include "game/ui/bag_panel.h"
#include "game/ui/chat_panel.h"
#include "game/ui/icon_cache.h"
#include "game/ui/market_counter.h"
#include "game/ui/marketplace_panel.h"
#include "game/ui/log_panel.h"
#include "game/ui/release_notes.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// One size serves the window, the off-screen target, the viewport, ImGui's display and the
// read-back in save, so a change here keeps them in step.
constexpr int width = 1280, height = 800;

int usage()
{
    std::fputs("usage: ui_sandbox --panel chat|log|notes|bag|counter|altar|market[,...] [--assets FOLDER] "
               "[--out FILE.png]\n",
               stderr);
    return 2;
}

// Does nothing when the table already has the id, so a definition loaded from the assets folder
// wins and repeated calls add no duplicates. An entry added here has only its id, name and rarity;
// every other field keeps its default.
void add_sample_item(const char* id, const char* name, vessarine::rarity rarity)
{
    if (vessarine::find_item_def(id))
        return;
    vessarine::item_def item;
    item.id = id;
    item.name = name;
    item.rarity = rarity;
    vessarine::item_defs().push_back(item);
}

// The items are put in the table before the lines that link to them. Between them the lines cover
// a link with a number after the colon, a link without one, an id not added here (nobody_knows),
// and a line with no sender.
void sample_chat(vessarine::chat_panel& chat)
{
    using vessarine::chat_line;
    add_sample_item("sword_golden", "Golden Sword", vessarine::rarity::legendary);
    add_sample_item("copper_ring", "Copper Ring", vessarine::rarity::rare);
    add_sample_item("amethyst_staff", "Amethyst Staff", vessarine::rarity::epic);
    chat.log.add(chat_line{0, "Ayla", "selling [[sword_golden:3]] and [[copper_ring]], whispers welcome", false});
    chat.log.add(chat_line{1, "Borin", "has anyone seen [[amethyst_staff:2]]? or a [[nobody_knows]]", false});
    chat.log.add(chat_line{2, "Cael", "pull at the bridge, I carry [[sword_golden]]", false});
    chat.log.add(chat_line{3, "Herald", "the gates of Anzor open at dusk", true});
    chat.log.add(chat_line{4, "", "The server restarts in 10 minutes", false});
    // Per cent signs are special to printf-style calls and ## to ImGui labels, so this line shows
    // whether a name and text holding them come out as typed. Its last [[ is never closed.
    chat.log.add(chat_line{0, "%s%n##x", "100% sure: [[copper_ring:1]] [[ is not a link", false});
}

// A warrior's bag of the sample items: three +1 golden swords for the altar, a
// ring, a staff and a stack of arrows.
void sample_bag(vessarine::bag& b)
{
    add_sample_item("sword_golden", "Golden Sword", vessarine::rarity::legendary);
    add_sample_item("copper_ring", "Copper Ring", vessarine::rarity::rare);
    add_sample_item("amethyst_staff", "Amethyst Staff", vessarine::rarity::epic);
    add_sample_item("sandbox_arrows", "Arrows", vessarine::rarity::common);
    if (b.used_slots() > 0)
        return; // one bag for every item window
    // Edits the table's own entries through the reference, so these fields are overwritten even
    // when the definition came from the assets folder. It runs before the bag is filled, so the 37
    // arrows added below meet a stack limit of 50.
    for (auto& item : vessarine::item_defs()) {
        if (item.id == "sword_golden") {
            item.kind = vessarine::item_kind::sword;
            item.upgradeable = true;
        } else if (item.id == "copper_ring") {
            item.kind = vessarine::item_kind::ring;
        } else if (item.id == "sandbox_arrows") {
            item.stack_max = 50;
            item.value = 7;
        }
    }
    vessarine::attributes own;
    own.set(vessarine::attribute::health, 20);
    own.set(vessarine::attribute::strength, 30);
    b.set_wearer("warrior", own);
    b.set_coins(1234);
    b.add("sword_golden", 3, 1);
    b.add("copper_ring", 1);
    b.add("amethyst_staff", 1, 2);
    b.add("sandbox_arrows", 37);
    b.wear("copper_ring", 0);
}

// Cuts the list at each comma and keeps empty pieces: "bag,altar" gives "bag" and "altar", "bag,"
// gives "bag" and "", and an empty list gives a single "". The empty pieces matter, because main
// refuses them as unknown panels, which is also how a missing --panel ends in the usage text.
std::vector<std::string> split_panels(const std::string& list)
{
    std::vector<std::string> out;
    std::size_t from = 0;
    // The test is <= so that a trailing comma still yields its empty piece: for "bag," from
    // becomes 4, equal to the size, where substr is still valid and returns "".
    while (from <= list.size()) {
        const std::size_t comma = list.find(',', from);
        out.push_back(list.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos)
            break;
        from = comma + 1;
    }
    return out;
}

// These names must match the branches in main that fill the draw list. A name listed only here
// would pass the check and draw nothing.
bool known_panel(const std::string& name)
{
    for (const char* known : {"chat", "log", "notes", "bag", "counter", "altar", "market"})
        if (name == known)
            return true;
    return false;
}

void sample_log(vessarine::log_panel& log)
{
    log.add("You drink a Health Draught.", ImVec4(0.55f, 0.80f, 0.95f, 1));
    log.add("Not enough mana.", ImVec4(0.90f, 0.35f, 0.30f, 1));
    log.add("You loot 12 coins and a Copper Ring.", ImVec4(1.0f, 0.85f, 0.35f, 1));
    log.add("The blacksmith is too far away.", ImVec4(0.8f, 0.8f, 0.8f, 1));
}

void sample_notes(vessarine::release_notes& notes)
{
    notes.notes = {
        {"v3",
         "The Bridge of Anzor",
         {"Chat links show item names in their rarity colours.", "20% more gold from chests."}},
        {"v2", "Letters", {"Letters can carry items."}},
        {"v1", "First light", {"The world opens."}},
    };
    notes.mark_new("");
}

// Reads whichever framebuffer is bound, so it has to run while main's off-screen target is still
// bound and the context is current. Returns false when the PNG could not be written.
bool save(const std::string& path)
{
    // The cast comes first so that the whole product, 1280 * 800 * 4 = 4096000 bytes, is worked
    // out in size_t.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 4);
    // Four bytes a pixel make each row 5120 bytes, a multiple of OpenGL's default pack alignment
    // of 4, so the rows arrive without padding and width * 4 is the right stride below.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    stbi_flip_vertically_on_write(1); // GL's rows run bottom up
    return stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4) != 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string panel, assets = "assets", out;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Every option takes a value, so an argument in last place is wrong whatever it says.
        // Checking this first lets the branches below read argv[++i] without a bounds test.
        if (i + 1 >= argc)
            return usage();
        if (arg == "--panel")
            panel = argv[++i];
        else if (arg == "--assets")
            assets = argv[++i];
        else if (arg == "--out")
            out = argv[++i];
        else
            return usage();
    }
    // All names are checked before a window is made, so one bad name in the list refuses the whole
    // command with status 2.
    const std::vector<std::string> panels = split_panels(panel);
    for (const std::string& name : panels)
        if (!known_panel(name))
            return usage();
    // Commas become underscores: "bag,altar" is saved as ui_sandbox_bag_altar.png.
    if (out.empty()) {
        std::string joined = panel;
        std::replace(joined.begin(), joined.end(), ',', '_');
        out = "ui_sandbox_" + joined + ".png";
    }

    if (!glfwInit()) {
        zorl::console_red({"ui_sandbox: no display"});
        return 1;
    }
    // Hints affect only windows created after them, so they come before glfwCreateWindow. Version
    // 3.3 goes with the "#version 330" given to ImGui's backend below.
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(width, height, "ui_sandbox", nullptr, nullptr);
    if (!window) {
        zorl::console_red({"ui_sandbox: no OpenGL 3.3 context"});
        glfwTerminate();
        return 1;
    }
    glfwMakeContextCurrent(window);
    // Makes GLEW load entry points even where the driver does not list them in the old extension
    // string, which a core profile lacks. glewInit itself needs the context made current just
    // above.
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) {
        zorl::console_red({"ui_sandbox: could not load OpenGL"});
        glfwDestroyWindow(window);
        glfwTerminate();
        return 1;
    }

    // An off-screen target: a hidden window's own framebuffer need not hold pixels.
    GLuint fbo = 0, colour = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    // The target stays bound from here on: the frames are drawn into it and save reads from it.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);

    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // No settings file is read or written, so window positions from an earlier run cannot change
    // the picture.
    io.IniFilename = nullptr;
    // No platform backend feeds ImGui here, so the display size and the frame time are set by
    // hand; ImGui needs both before its first frame.
    io.DisplaySize = ImVec2(width, height);
    io.DeltaTime = 1.0f / 60.0f;
    vessarine::ui::load_fonts(assets);
    vessarine::ui::apply_style();
    ImGui_ImplOpenGL3_Init("#version 330");
    // Loaded before any sample function runs, since add_sample_item decides by what the table
    // already holds.
    vessarine::load_item_defs(assets);

    vessarine::chat_panel chat;
    vessarine::log_panel log;
    vessarine::release_notes notes;
    vessarine::bag hero;
    vessarine::icon_cache icons(assets);
    vessarine::bag_panel bag_window;
    vessarine::market_counter counter;
    vessarine::altar_panel altar;
    vessarine::marketplace_panel market;
    vessarine::net::client offline; // never connected: the market asks and waits
    // Each entry draws one panel, in the order of the command line. The lambdas capture main's
    // locals by reference, so the panels, the bag and the icons must outlive the last frame.
    std::vector<std::function<void()>> draws;
    for (const std::string& name : panels) {
        if (name == "chat") {
            sample_chat(chat);
            draws.emplace_back([&] {
                const glm::vec2 screen(io.DisplaySize.x, io.DisplaySize.y);
                chat.draw_window(vessarine::hud::chat_box(screen, vessarine::hud::toolbar_size_for(9, 10).x, 0));
            });
        } else if (name == "log") {
            sample_log(log);
            draws.emplace_back([&] { log.draw(ImVec2(0, 0), ImVec2(0, 0)); });
        } else if (name == "notes") {
            sample_notes(notes);
            draws.emplace_back([&] { notes.draw(io.DisplaySize); });
        } else if (name == "bag") {
            // The item windows share this bag. With "bag,altar" the second call finds it filled
            // and returns early, so both windows show the same contents.
            sample_bag(hero);
            bag_window.set_open(true);
            draws.emplace_back([&] { bag_window.draw(io.DisplaySize, hero, icons); });
        } else if (name == "counter") {
            sample_bag(hero);
            counter.open(vessarine::find_trader("merchant"));
            draws.emplace_back([&] { counter.draw(hero, &icons); });
        } else if (name == "altar") {
            sample_bag(hero);
            altar.open();
            draws.emplace_back([&] { altar.draw(hero, &icons); });
        } else if (name == "market") {
            sample_bag(hero);
            market.set_open(true);
            draws.emplace_back([&] { market.draw(io.DisplaySize.x, hero, offline); });
        }
    }
    const std::function<void()> draw = [&] {
        for (const auto& d : draws)
            d();
    };

    // A few frames let windows settle their sizes before the one that is kept.
    for (int frame = 0; frame < 3; ++frame) {
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        draw();
        ImGui::Render();
        glViewport(0, 0, width, height);
        glClearColor(0.20f, 0.31f, 0.24f, 1.0f);
        // Clearing every frame leaves only the last frame's drawing in the target for save.
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    }
    // The result is kept rather than acted on at once, so the teardown below runs whether or not
    // the file was written.
    const bool saved = save(out);

    // The backend shuts down while both the ImGui and OpenGL contexts exist, and forget_fonts
    // comes before DestroyContext because io belongs to that context. The GL objects are deleted
    // before the window takes its context with it.
    ImGui_ImplOpenGL3_Shutdown();
    vessarine::ui::forget_fonts(io.Fonts);
    ImGui::DestroyContext();
    glDeleteRenderbuffers(1, &colour);
    glDeleteFramebuffers(1, &fbo);
    glfwDestroyWindow(window);
    glfwTerminate();
    if (!saved) {
        zorl::console_red({"ui_sandbox: could not write", out});
        return 1;
    }
    zorl::console_green({"ui_sandbox: saved", out});
    return 0;
}
