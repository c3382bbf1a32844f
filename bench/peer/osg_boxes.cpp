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
#include <osg/LightSource>
#include <osg/Material>
#include <osg/MatrixTransform>
#include <osg/ShapeDrawable>
#include <osgViewer/Viewer>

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

void run(osgViewer::Viewer& viewer, int count, int materials, int frames)
{
    osg::ref_ptr<osg::Group> root = new osg::Group;
    osg::ref_ptr<osg::ShapeDrawable> box = new osg::ShapeDrawable(new osg::Box(osg::Vec3(), 1.0f));
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(box);

    std::vector<osg::ref_ptr<osg::StateSet>> surfaces;
    for (int m = 0; m < materials; ++m) {
        const float t = float(m) / float(materials);
        osg::ref_ptr<osg::Material> surface = new osg::Material;
        const osg::Vec4 colour(0.4f + 0.6f * t, 1.0f - 0.5f * t, 0.5f + 0.5f * std::sin(6.0f * t), 1.0f);
        surface->setDiffuse(osg::Material::FRONT_AND_BACK, colour);
        surface->setAmbient(osg::Material::FRONT_AND_BACK, colour);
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

    osg::ref_ptr<osg::Light> sun = new osg::Light(0);
    sun->setPosition(osg::Vec4(0.5f, 0.4f, 0.77f, 0.0f)); // w 0: directional, towards the light
    sun->setDiffuse(osg::Vec4(1.0f, 1.0f, 1.0f, 1.0f));
    sun->setAmbient(osg::Vec4(0.2f, 0.2f, 0.2f, 1.0f));
    osg::ref_ptr<osg::LightSource> source = new osg::LightSource;
    source->setLight(sun);
    root->addChild(source);
    root->getOrCreateStateSet()->setMode(GL_LIGHTING, osg::StateAttribute::ON);
    root->getOrCreateStateSet()->setMode(GL_LIGHT0, osg::StateAttribute::ON);

    viewer.setSceneData(root);
    const float reach = half * 2.2f + 6.0f;
    osg::Camera* camera = viewer.getCamera();
    camera->setClearColor(osg::Vec4(0.5f, 0.5f, 0.5f, 1.0f));
    camera->setComputeNearFarMode(osg::CullSettings::DO_NOT_COMPUTE_NEAR_FAR);
    camera->setProjectionMatrixAsPerspective(45.0, 1280.0 / 800.0, 0.1, reach * 4.0);
    const float pitch = 48.0f * float(osg::PI) / 180.0f;
    const osg::Vec3 eye(0.0f, -reach * 0.75f, reach * 0.8f);
    camera->setViewMatrixAsLookAt(eye, eye + osg::Vec3(0.0f, std::cos(pitch), -std::sin(pitch)), osg::Vec3(0, 0, 1));

    double cpu_ms = 0.0;
    const double ms = peer_timing::median_frame_ms(
        frames, cpu_ms, [&] { return !viewer.done(); }, [&] { viewer.frame(); });
    std::printf("osg boxes:%d materials:%d frame_ms=%.2f cpu_ms=%.2f\n", count, materials, ms, cpu_ms);
    std::fflush(stdout);
    viewer.setSceneData(nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    osgViewer::Viewer viewer;
    viewer.setThreadingModel(osgViewer::Viewer::SingleThreaded);
    viewer.setUpViewInWindow(0, 0, 1280, 800);
    viewer.setCameraManipulator(nullptr);
    viewer.realize();
    if (!viewer.isRealized()) {
        std::fprintf(stderr, "no OpenSceneGraph window (run under xvfb-run)\n");
        return 1;
    }

    peer_timing::run_rows(argc, argv,
                          [&](int count, int materials, int frames) { run(viewer, count, materials, frames); });
    return 0;
}
