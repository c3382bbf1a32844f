// Dresses one character as the game would and prints the character model: the body, the
// class definition as dressed, the clips the body holds, and every hand rig. Run it from
// the folder that holds assets/ (the game's own folder); it needs a display for the GL
// context that model loading uploads into (xvfb-run serves).
//
//   dress_dump CLASS SIDE TIER [SKIN_BODY]
//   dress_dump warrior smorcs epic
#include "engine/model/model_gltf.h"
#include "game/front/looks.h"
#include "game/front/wardrobe.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <cstdio>
#include <string>

namespace {

// Turns the command line into a class, side and tier, sets up a hidden OpenGL context, dresses the
// character and prints the result as text. The context has to come first, because loading a model
// uploads into it, and it has to outlast the dressed model. Every hand rig goes through this one
// printer, so the main rigs and those kept per weapon kind can be compared line by line. The exit
// status is 2 for wrong arguments, 1 for no context or no model, and 0 otherwise.
void print_rig(const std::string& name, const vessarine::hand_rig& rig)
{
    const auto& g = rig.grip;
    std::printf("%s: node \"%s\" bone \"%s\" offset (%g, %g, %g) rotation (%g, %g, %g) scale %g "
                "orientation (%g, %g, %g, %g) strip_bone_scale %d\n",
                name.c_str(), rig.node.c_str(), rig.bone.c_str(), g.offset.x, g.offset.y, g.offset.z, g.rotation.x,
                g.rotation.y, g.rotation.z, g.scale, rig.orientation.x, rig.orientation.y, rig.orientation.z,
                rig.orientation.w, rig.strip_bone_scale ? 1 : 0);
}

// A hidden window, only for its GL context.
bool make_context()
{
    if (!glfwInit())
        return false;
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    // The pointer is not handed back: the context stays current on this thread, and glfwTerminate
    // destroys the window at the end.
    GLFWwindow* window = glfwCreateWindow(64, 64, "dress_dump", nullptr, nullptr);
    if (!window)
        return false;
    // GLEW looks up the GL functions through the current context, so this must come before
    // glewInit.
    glfwMakeContextCurrent(window);
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK)
        return false;
    // glewInit can leave an error flag behind in a core profile; reading it here keeps it from
    // being blamed on a later call.
    glGetError();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // The program's own name counts, so three arguments make 4 and the optional SKIN_BODY makes 5.
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr, "usage: dress_dump CLASS SIDE TIER [SKIN_BODY]\n");
        return 2;
    }
    vessarine::character_class_id id{};
    vessarine::faction side{};
    vessarine::rarity tier{};
    // Each parser fills its variable and tells whether the word was known; the first unknown word
    // ends the check.
    if (!vessarine::parse_character_class(argv[1], id) || !vessarine::parse_faction(argv[2], side) ||
        !vessarine::parse_rarity_name(argv[3], tier)) {
        std::fprintf(stderr,
                     "dress_dump: CLASS is magician, rogue, warrior or priest; SIDE humans, smorcs or "
                     "monsters; TIER common, rare, epic or legendary\n");
        return 2;
    }
    if (!make_context()) {
        std::fprintf(stderr, "dress_dump: no OpenGL 3.3 context (no display?)\n");
        return 1;
    }
    // Declared outside the block because it is set inside and returned after the context is gone.
    // The block makes the wardrobe and the dressed model go out of scope before glfwTerminate.
    int status = 0;
    {
        vessarine::looks::load("assets");
        vessarine::wardrobe closet("assets");
        // Without the fourth argument an empty skin body is passed.
        const vessarine::character_model dressed = closet.dress(id, side, tier, argc == 5 ? argv[4] : "");
        const auto& d = dressed.definition;
        std::printf("model: %s\n", dressed.model ? dressed.model->path().c_str() : "(none)");
        std::printf("armour_tier: %s\n", vessarine::rarity_name(vessarine::rarity(dressed.armour_tier)));
        std::printf("model_path: %s\nweapon_node: %s\nweapon_bone: %s\noffhand_bone: %s\nscale: %g\n",
                    d.model_path.c_str(), d.weapon_node.c_str(), d.weapon_bone.c_str(), d.offhand_bone.c_str(),
                    d.scale);
        std::printf("clips:");
        for (const std::string& clip : d.clips)
            std::printf(" \"%s\"", clip.c_str());
        std::printf("\n");
        // The list above comes from the class definition, this one from the loaded model, so a
        // clip found in just one of them shows up.
        if (dressed.model) {
            std::printf("model clips:");
            for (const std::string& clip : dressed.model->clip_names())
                std::printf(" \"%s\"", clip.c_str());
            std::printf("\n");
        }
        print_rig("weapon_rig", dressed.weapon_rig);
        print_rig("offhand_rig", dressed.offhand_rig);
        for (const auto& [kind, rig] : dressed.weapon_rigs)
            print_rig("weapon_rigs." + kind, rig);
        for (const auto& [kind, rig] : dressed.offhand_rigs)
            print_rig("offhand_rigs." + kind, rig);
        // A missing model still gets its definition and rigs printed, but the status tells a
        // calling script that the dressing failed.
        status = dressed.model ? 0 : 1;
    }
    glfwTerminate();
    return status;
}
