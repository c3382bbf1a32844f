// The boxes scene of bench/renderer_boxes.cpp drawn by OpenSceneGraph 3.6 (a peer
// engine, Debian's libopenscenegraph-dev), single-threaded, with its fixed-function
// lighting: a 1280 by 800 window, vertical sync off, N lit boxes sharing one box
// drawable on the same grid, each under its own transform with its material, one
// directional light, the same camera (a 45 degree field of view). A frame is
// viewer.frame (the swap included) and glFinish. Under Xvfb there is no vertical
// sync to turn off.
//
// Usage: bench_osg_boxes [frames [boxes materials]] (without boxes and materials
// every arrangement in turn). Prints one line per arrangement: the median frame time
// in milliseconds and the CPU time of all threads per frame.
#include <osg/Group>
#include <osg/Light>
#include <osg/LightModel>
#include <osg/LightSource>
#include <osg/Material>
#include <osg/MatrixTransform>
#include <osg/DisplaySettings>
#include <osg/ShapeDrawable>
#include <osgViewer/Viewer>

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

// Saves the frame the camera has drawn, before the swap.
struct save_frame : osg::Camera::DrawCallback {
    save_frame(int boxes, int kinds) : count(boxes), materials(kinds) {}
    void operator()(osg::RenderInfo&) const override
    {
        peer_timing::save_drawn_frame("osg", count, materials, 1280, 800);
    }
    int count, materials;
};

void run(osgViewer::Viewer& viewer, int count, int materials, int frames)
{
    osg::ref_ptr<osg::Group> root = new osg::Group;
    osg::ref_ptr<osg::ShapeDrawable> box = new osg::ShapeDrawable(new osg::Box(osg::Vec3(), 1.0f));
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(box);

    std::vector<osg::ref_ptr<osg::StateSet>> surfaces;
    for (int m = 0; m < materials; ++m) {
        float r = 0, g = 0, b = 0;
        peer_timing::material_colour(m, materials, r, g, b);
        osg::ref_ptr<osg::Material> surface = new osg::Material;
        const osg::Vec4 colour(r, g, b, 1.0f);
        surface->setDiffuse(osg::Material::FRONT_AND_BACK, colour);
        surface->setAmbient(osg::Material::FRONT_AND_BACK, colour);
        surface->setSpecular(osg::Material::FRONT_AND_BACK, osg::Vec4(0.0f, 0.0f, 0.0f, 1.0f));
        osg::ref_ptr<osg::StateSet> state = new osg::StateSet;
        state->setAttributeAndModes(surface);
        surfaces.push_back(state);
    }

    const int side = std::max(1, int(std::ceil(std::sqrt(double(count)))));
    const float spacing = 1.6f;
    const float half = 0.5f * spacing * float(side - 1);
    for (int i = 0; i < count; ++i) {
        // The boxes' grid lies in the xz plane of the other programs: OSG's up is z,
        // so their z is OSG's -y.
        osg::ref_ptr<osg::MatrixTransform> place = new osg::MatrixTransform(
            osg::Matrix::translate(float(i % side) * spacing - half, -(float(i / side) * spacing - half), 0.0f));
        place->setStateSet(surfaces[std::size_t(i % materials)]);
        place->addChild(geode);
        root->addChild(place);
    }

    // w 0: directional, towards the light; the other program's z is OSG's -y. The
    // scene's ambient is the light model's, the light's own none.
    float x = 0, y = 0, z = 0;
    peer_timing::unit_towards_sun(x, y, z);
    osg::ref_ptr<osg::Light> sun = new osg::Light(0);
    sun->setPosition(osg::Vec4(x, -z, y, 0.0f));
    sun->setDiffuse(osg::Vec4(1.0f, 1.0f, 1.0f, 1.0f));
    sun->setAmbient(osg::Vec4(0.0f, 0.0f, 0.0f, 1.0f));
    sun->setSpecular(osg::Vec4(0.0f, 0.0f, 0.0f, 1.0f));
    osg::ref_ptr<osg::LightModel> ambient = new osg::LightModel;
    const float a = peer_timing::sun_ambient;
    ambient->setAmbientIntensity(osg::Vec4(a, a, a, 1.0f));
    osg::ref_ptr<osg::LightSource> source = new osg::LightSource;
    source->setLight(sun);
    root->addChild(source);
    root->getOrCreateStateSet()->setMode(GL_LIGHTING, osg::StateAttribute::ON);
    root->getOrCreateStateSet()->setMode(GL_LIGHT0, osg::StateAttribute::ON);
    root->getOrCreateStateSet()->setAttributeAndModes(ambient);

    viewer.setSceneData(root);
    const float reach = half * 2.2f + 6.0f;
    osg::Camera* camera = viewer.getCamera();
    camera->setClearColor(osg::Vec4(0.5f, 0.5f, 0.5f, 1.0f));
    camera->setComputeNearFarMode(osg::CullSettings::DO_NOT_COMPUTE_NEAR_FAR);
    camera->setProjectionMatrixAsPerspective(45.0, 1280.0 / 800.0, 0.1, reach * 4.0);
    const float pitch = 48.0f * float(osg::PI) / 180.0f;
    const osg::Vec3 eye(0.0f, -reach * 0.75f, reach * 0.8f);
    camera->setViewMatrixAsLookAt(eye, eye + osg::Vec3(0.0f, std::cos(pitch), -std::sin(pitch)), osg::Vec3(0, 0, 1));

    double cpu_ms = 0.0, main_ms = 0.0;
    const double ms = peer_timing::median_frame_ms(
        frames, cpu_ms, main_ms, [&] { return !viewer.done(); }, [&] { viewer.frame(); });
    if (std::getenv("PEER_PICTURES")) {
        camera->setFinalDrawCallback(new save_frame(count, materials));
        viewer.frame();
        camera->setFinalDrawCallback(nullptr);
    }
    std::printf("osg boxes:%d materials:%d frame_ms=%.2f cpu_ms=%.2f main_ms=%.2f\n", count, materials, ms, cpu_ms,
                main_ms);
    std::fflush(stdout);
    viewer.setSceneData(nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    // The framebuffer of the other program's window: 24 bits of depth and a stencil.
    osg::DisplaySettings::instance()->setMinimumNumStencilBits(8);
    osgViewer::Viewer viewer;
    viewer.setThreadingModel(osgViewer::Viewer::SingleThreaded);
    viewer.setUpViewInWindow(0, 0, 1280, 800);
    viewer.setCameraManipulator(nullptr);
    // The scene's own sun alone.
    viewer.setLightingMode(osg::View::NO_LIGHT);
    viewer.realize();
    if (!viewer.isRealized()) {
        std::fprintf(stderr, "no OpenSceneGraph window (run under xvfb-run)\n");
        return 1;
    }

    viewer.getCamera()->getGraphicsContext()->makeCurrent();
    peer_timing::note_framebuffer("osg");
    peer_timing::run_rows(argc, argv,
                          [&](int count, int materials, int frames) { run(viewer, count, materials, frames); });
    return 0;
}
