// The boxes scene of bench/renderer_boxes.cpp drawn by Ogre 1.12 through its GL3+
// render system (a peer engine, Debian's libogre-1.12-dev), with its run-time shader
// system generating the per-pixel lit programs: a 1280 by 800 window, vertical sync
// off, N lit boxes of one shared unit cube on the same grid, one directional light,
// the same camera (a 45 degree field of view). A frame is renderOneFrame (the swap
// included) and glFinish.
//
// Usage: bench_ogre_boxes [frames [boxes materials]] (without boxes and materials
// every arrangement in turn). Prints one line per arrangement: the median frame time
// in milliseconds, the CPU time of all threads per frame and the batches Ogre
// reports.
#include <Ogre.h>
#include <OgreSGTechniqueResolverListener.h>
#include <OgreRTShaderSystem.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "peer_timing.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

struct peer {
    Ogre::Root* root = nullptr;
    Ogre::RenderWindow* window = nullptr;
    Ogre::RTShader::ShaderGenerator* shaders = nullptr;
    Ogre::MaterialManager::Listener* resolver = nullptr;
};

void run(peer& p, int count, int materials, int frames)
{
    Ogre::SceneManager* scene = p.root->createSceneManager();
    p.shaders->addSceneManager(scene);
    const float a = peer_timing::sun_ambient;
    scene->setAmbientLight(Ogre::ColourValue(a, a, a));

    std::vector<Ogre::MaterialPtr> surfaces;
    for (int m = 0; m < materials; ++m) {
        Ogre::MaterialPtr surface = Ogre::MaterialManager::getSingleton().create(
            "box_" + std::to_string(count) + "_" + std::to_string(m), Ogre::RGN_DEFAULT);
        Ogre::Pass* pass = surface->getTechnique(0)->getPass(0);
        float r = 0, g = 0, b = 0;
        peer_timing::material_colour(m, materials, r, g, b);
        const Ogre::ColourValue colour(r, g, b);
        pass->setLightingEnabled(true);
        pass->setDiffuse(colour);
        pass->setAmbient(colour);
        pass->setSpecular(Ogre::ColourValue::Black);
        surfaces.push_back(surface);
    }

    const int side = std::max(1, int(std::ceil(std::sqrt(double(count)))));
    const float spacing = 1.6f;
    const float half = 0.5f * spacing * float(side - 1);
    Ogre::SceneNode* root_node = scene->getRootSceneNode();
    for (int i = 0; i < count; ++i) {
        // The prefab cube is 100 units a side.
        Ogre::Entity* box = scene->createEntity(Ogre::SceneManager::PT_CUBE);
        box->setMaterial(surfaces[std::size_t(i % materials)]);
        Ogre::SceneNode* node = root_node->createChildSceneNode(
            Ogre::Vector3(float(i % side) * spacing - half, 0.0f, float(i / side) * spacing - half));
        node->setScale(0.01f, 0.01f, 0.01f);
        node->attachObject(box);
    }

    Ogre::Light* sun = scene->createLight();
    sun->setType(Ogre::Light::LT_DIRECTIONAL);
    sun->setDiffuseColour(Ogre::ColourValue::White);
    sun->setSpecularColour(Ogre::ColourValue::Black);
    Ogre::SceneNode* sun_node = root_node->createChildSceneNode();
    sun_node->attachObject(sun);
    // The light shines the other way.
    float x = 0, y = 0, z = 0;
    peer_timing::unit_towards_sun(x, y, z);
    sun_node->setDirection(Ogre::Vector3(-x, -y, -z), Ogre::Node::TS_WORLD);

    // The other program's camera: right-handed, like Ogre's space.
    const float reach = half * 2.2f + 6.0f;
    Ogre::Camera* camera = scene->createCamera("eye");
    camera->setNearClipDistance(0.1f);
    camera->setFarClipDistance(reach * 4.0f);
    camera->setFOVy(Ogre::Degree(45.0f));
    camera->setAspectRatio(1280.0f / 800.0f);
    Ogre::SceneNode* eye = root_node->createChildSceneNode(Ogre::Vector3(0.0f, reach * 0.8f, reach * 0.75f));
    eye->pitch(Ogre::Degree(-48.0f));
    eye->attachObject(camera);

    p.window->removeAllViewports();
    Ogre::Viewport* viewport = p.window->addViewport(camera);
    viewport->setBackgroundColour(Ogre::ColourValue(0.5f, 0.5f, 0.5f));
    viewport->setMaterialScheme(Ogre::RTShader::ShaderGenerator::DEFAULT_SCHEME_NAME);

    double cpu_ms = 0.0, main_ms = 0.0;
    const double ms = peer_timing::median_frame_ms(
        frames, cpu_ms, main_ms, [] { return true; }, [&] { p.root->renderOneFrame(); });
    if (std::getenv("PEER_PICTURES")) {
        p.window->update(false);
        peer_timing::save_drawn_frame("ogre", count, materials, 1280, 800);
        p.window->swapBuffers();
    }
    std::printf("ogre boxes:%d materials:%d frame_ms=%.2f cpu_ms=%.2f main_ms=%.2f batches=%zu\n", count, materials, ms,
                cpu_ms, main_ms, p.window->getStatistics().batchCount);
    std::fflush(stdout);

    p.window->removeAllViewports();
    p.shaders->removeSceneManager(scene);
    p.root->destroySceneManager(scene);
    for (const Ogre::MaterialPtr& surface : surfaces)
        Ogre::MaterialManager::getSingleton().remove(surface);
}

} // namespace

int main(int argc, char** argv)
{
    peer p;
    try {
        p.root = new Ogre::Root("", "", "");
        Ogre::LogManager::getSingleton().setLogDetail(Ogre::LL_LOW);
        p.root->loadPlugin(OGRE_PLUGIN_DIR "/RenderSystem_GL3Plus");
        Ogre::RenderSystem* system = p.root->getRenderSystemByName("OpenGL 3+ Rendering Subsystem");
        if (!system)
            throw std::runtime_error("no GL3+ render system");
        p.root->setRenderSystem(system);
        p.root->initialise(false);
        Ogre::NameValuePairList options;
        options["vsync"] = "false";
        p.window = p.root->createRenderWindow("ogre boxes", 1280, 800, false, &options);

        Ogre::ResourceGroupManager& resources = Ogre::ResourceGroupManager::getSingleton();
        // The shared shader header lives with the shadow-volume programs.
        resources.addResourceLocation(OGRE_MEDIA_DIR "/ShadowVolume", "FileSystem", Ogre::RGN_INTERNAL);
        resources.addResourceLocation(OGRE_MEDIA_DIR "/RTShaderLib/materials", "FileSystem", Ogre::RGN_INTERNAL);
        resources.addResourceLocation(OGRE_MEDIA_DIR "/RTShaderLib/GLSL", "FileSystem", Ogre::RGN_INTERNAL);
        if (!Ogre::RTShader::ShaderGenerator::initialize())
            throw std::runtime_error("no run-time shader system");
        p.shaders = Ogre::RTShader::ShaderGenerator::getSingletonPtr();
        p.resolver = new OgreBites::SGTechniqueResolverListener(p.shaders);
        Ogre::MaterialManager::getSingleton().addListener(p.resolver);
        // Lit per pixel, as the other programs light.
        Ogre::RTShader::RenderState* state =
            p.shaders->getRenderState(Ogre::RTShader::ShaderGenerator::DEFAULT_SCHEME_NAME);
        state->addTemplateSubRenderState(p.shaders->createSubRenderState(Ogre::RTShader::PerPixelLighting::Type));
        resources.initialiseAllResourceGroups();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "no Ogre GL3+ window (run under xvfb-run): %s\n", e.what());
        return 1;
    }

    peer_timing::note_framebuffer("ogre");
    peer_timing::run_rows(argc, argv, [&](int count, int materials, int frames) { run(p, count, materials, frames); });
    Ogre::MaterialManager::getSingleton().removeListener(p.resolver);
    delete p.resolver;
    Ogre::RTShader::ShaderGenerator::destroy();
    delete p.root;
    return 0;
}
