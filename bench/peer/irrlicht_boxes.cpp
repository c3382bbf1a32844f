// The boxes scene of bench/renderer_boxes.cpp drawn by Irrlicht 1.8 (a peer engine,
// Debian's libirrlicht-dev), so that the frame times of both can be set side by side
// in one run: a 1280 by 800 window, vertical sync off, N lit boxes of one shared cube
// mesh on the same grid, one directional light, the same camera (a 45 degree field
// of view), with its fixed-function lighting. A frame is beginScene, drawAll,
// endScene (the swap) and glFinish.
//
// Usage: bench_irrlicht_boxes [frames [boxes materials]] (without boxes and
// materials every arrangement in turn). Prints one line per arrangement: the median
// frame time in milliseconds, the CPU time of all threads per frame and the draw
// calls Irrlicht reports.
#include <irrlicht.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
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

// A unit cube centred on the origin with a normal of its own on each face (24
// vertices), as the other programs' cubes have; Irrlicht's own cube shares 12
// vertices between faces, with their normals along the diagonals.
scene::IMesh* flat_cube()
{
    auto* buffer = new scene::SMeshBuffer;
    const core::vector3df normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const core::vector3df& n : normals) {
        // Two axes across the face; the corners wound as Irrlicht's front faces are.
        const core::vector3df u = n.X != 0 ? core::vector3df(0, 0, n.X) : core::vector3df(n.Y + n.Z, 0, 0);
        const core::vector3df v = n.crossProduct(u);
        const u16 first = u16(buffer->Vertices.size());
        const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        for (const auto& c : corners)
            buffer->Vertices.push_back(video::S3DVertex((n + u * c[0] + v * c[1]) * 0.5f, n,
                                                        video::SColor(255, 255, 255, 255), core::vector2df(0, 0)));
        for (u16 i : {0, 2, 1, 0, 3, 2})
            buffer->Indices.push_back(u16(first + i));
    }
    buffer->recalculateBoundingBox();
    auto* mesh = new scene::SMesh;
    mesh->addMeshBuffer(buffer);
    buffer->drop();
    mesh->recalculateBoundingBox();
    return mesh;
}

void run(IrrlichtDevice* device, int count, int materials, int frames)
{
    scene::ISceneManager* scene = device->getSceneManager();
    scene->clear();
    scene::IMesh* cube = flat_cube();
    const int side = std::max(1, int(std::ceil(std::sqrt(double(count)))));
    const float spacing = 1.6f;
    const float half = 0.5f * spacing * float(side - 1);
    for (int i = 0; i < count; ++i) {
        scene::IMeshSceneNode* node = scene->addMeshSceneNode(cube);
        // Box i where the other program puts it, mirrored in z.
        node->setPosition(core::vector3df(float(i % side) * spacing - half, 0.0f, -(float(i / side) * spacing - half)));
        float r = 0, g = 0, b = 0;
        peer_timing::material_colour(i % materials, materials, r, g, b);
        video::SMaterial& m = node->getMaterial(0);
        m.Lighting = true;
        // The material's colours, not the vertices'.
        m.ColorMaterial = video::ECM_NONE;
        m.DiffuseColor = video::SColorf(r, g, b).toSColor();
        m.AmbientColor = m.DiffuseColor;
        m.SpecularColor = video::SColor(255, 0, 0, 0);
        m.Shininess = 0.0f;
    }
    cube->drop();

    // Irrlicht's space is left-handed (the other program's, mirrored in z), and its
    // light shines along its node's +z.
    float x = 0, y = 0, z = 0;
    peer_timing::unit_towards_sun(x, y, z);
    scene::ILightSceneNode* sun = scene->addLightSceneNode();
    video::SLight& light = sun->getLightData();
    light.Type = video::ELT_DIRECTIONAL;
    light.DiffuseColor = video::SColorf(1.0f, 1.0f, 1.0f);
    light.AmbientColor = video::SColorf(0.0f, 0.0f, 0.0f);
    light.SpecularColor = video::SColorf(0.0f, 0.0f, 0.0f);
    sun->setRotation(core::vector3df(-x, -y, z).getHorizontalAngle());
    const float a = peer_timing::sun_ambient;
    scene->setAmbientLight(video::SColorf(a, a, a));

    // The other program's camera, mirrored in z.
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

    double cpu_ms = 0.0, main_ms = 0.0;
    video::IVideoDriver* driver = device->getVideoDriver();
    const double ms = peer_timing::median_frame_ms(
        frames, cpu_ms, main_ms, [&] { return device->run(); },
        [&] {
            driver->beginScene(true, true, video::SColor(255, 128, 128, 128));
            scene->drawAll();
            driver->endScene();
        });
    if (std::getenv("PEER_PICTURES")) {
        driver->beginScene(true, true, video::SColor(255, 128, 128, 128));
        scene->drawAll();
        peer_timing::save_drawn_frame("irrlicht", count, materials, 1280, 800);
        driver->endScene();
    }
    std::printf("irrlicht boxes:%d materials:%d frame_ms=%.2f cpu_ms=%.2f main_ms=%.2f draws=%d\n", count, materials,
                ms, cpu_ms, main_ms, int(device->getVideoDriver()->getPrimitiveCountDrawn() / 12));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    // The framebuffer of the other program's window: 24 bits of depth and a stencil
    // (Irrlicht's own default is 16 bits of depth and none).
    SIrrlichtCreationParameters parameters;
    parameters.DriverType = video::EDT_OPENGL;
    parameters.WindowSize = core::dimension2d<u32>(1280, 800);
    parameters.Bits = 32;
    parameters.ZBufferBits = 24;
    parameters.Stencilbuffer = true;
    parameters.Vsync = false;
    IrrlichtDevice* device = createDeviceEx(parameters);
    if (!device) {
        std::fprintf(stderr, "no Irrlicht OpenGL device (run under xvfb-run)\n");
        return 1;
    }
    peer_timing::note_framebuffer("irrlicht");
    peer_timing::run_rows(argc, argv,
                          [&](int count, int materials, int frames) { run(device, count, materials, frames); });
    device->drop();
    return 0;
}
