// The boxes scene of bench/renderer_boxes.cpp drawn by Irrlicht 1.8 (a peer engine,
// Debian's libirrlicht-dev), so that the frame times of both can be set side by side
// in one run: a 1280 by 800 window, vertical sync off, N lit boxes of one shared cube
// mesh on the same grid, one directional light, the same camera (a 45 degree field
// of view). A frame is beginScene, drawAll, endScene (the swap) and glFinish.
//
// Usage: bench_irrlicht_boxes [frames [boxes materials]] (without boxes and
// materials every arrangement in turn). Prints one line per arrangement: the median
// frame time in milliseconds, the CPU time of all threads per frame and the draw
// calls Irrlicht reports.
#include <irrlicht.h>

#include "peer_timing.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

using namespace irr;

void run(IrrlichtDevice* device, int count, int materials, int frames)
{
    scene::ISceneManager* scene = device->getSceneManager();
    scene->clear();
    scene::IMesh* cube = scene->getGeometryCreator()->createCubeMesh(core::vector3df(1.0f, 1.0f, 1.0f));
    const int side = std::max(1, int(std::ceil(std::sqrt(double(count)))));
    const float spacing = 1.6f;
    const float half = 0.5f * spacing * float(side - 1);
    for (int i = 0; i < count; ++i) {
        scene::IMeshSceneNode* node = scene->addMeshSceneNode(cube);
        node->setPosition(core::vector3df(float(i % side) * spacing - half, 0.0f, float(i / side) * spacing - half));
        const float t = float(i % materials) / float(materials);
        video::SMaterial& m = node->getMaterial(0);
        m.Lighting = true;
        m.DiffuseColor = video::SColorf(0.4f + 0.6f * t, 1.0f - 0.5f * t, 0.5f + 0.5f * std::sin(6.0f * t)).toSColor();
        m.AmbientColor = m.DiffuseColor;
    }
    cube->drop();

    scene::ILightSceneNode* sun = scene->addLightSceneNode();
    video::SLight& light = sun->getLightData();
    light.Type = video::ELT_DIRECTIONAL;
    sun->setRotation(core::vector3df(50.0f, 30.0f, 0.0f));
    scene->setAmbientLight(video::SColorf(0.2f, 0.2f, 0.2f));

    // Irrlicht's space is left-handed: the camera of the other program, mirrored in z.
    const float reach = half * 2.2f + 6.0f;
    scene::ICameraSceneNode* camera = scene->addCameraSceneNode();
    const core::vector3df eye(0.0f, reach * 0.8f, -reach * 0.75f);
    const float pitch = 48.0f * core::DEGTORAD;
    camera->setPosition(eye);
    camera->setTarget(eye + core::vector3df(0.0f, -std::sin(pitch), std::cos(pitch)));
    camera->setFOV(45.0f * core::DEGTORAD);
    camera->setAspectRatio(1280.0f / 800.0f);
    camera->setNearValue(0.1f);
    camera->setFarValue(reach * 4.0f);

    double cpu_ms = 0.0;
    video::IVideoDriver* driver = device->getVideoDriver();
    const double ms = peer_timing::median_frame_ms(
        frames, cpu_ms, [&] { return device->run(); },
        [&] {
            driver->beginScene(true, true, video::SColor(255, 128, 128, 128));
            scene->drawAll();
            driver->endScene();
        });
    std::printf("irrlicht boxes:%d materials:%d frame_ms=%.2f cpu_ms=%.2f draws=%d\n", count, materials, ms, cpu_ms,
                int(device->getVideoDriver()->getPrimitiveCountDrawn() / 12));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    IrrlichtDevice* device =
        createDevice(video::EDT_OPENGL, core::dimension2d<u32>(1280, 800), 32, false, false, false, nullptr);
    if (!device) {
        std::fprintf(stderr, "no Irrlicht OpenGL device (run under xvfb-run)\n");
        return 1;
    }
    peer_timing::run_rows(argc, argv,
                          [&](int count, int materials, int frames) { run(device, count, materials, frames); });
    device->drop();
    return 0;
}
