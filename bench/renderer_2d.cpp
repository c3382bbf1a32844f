// One 2D frame: begin, 10,000 shapes, end, in a real GL context (the tests' hidden
// window under Xvfb, Mesa's software driver), with the draw calls and heap
// allocations of a frame counted. The peer in the same run is Dear ImGui's
// ImDrawList building the same shapes (CPU only: it sends nothing to GL), so the
// renderer's figures carry its buffer uploads and draw submissions as well.
// Shapes are 2 by 2 pixels so that rasterising costs next to nothing.
//
// Mesa's software driver runs vertex shading and triangle set-up on the calling
// thread, so a real draw costs the CPU far more than building the quads does. To
// tell the two apart the program stands in for glDrawElements (the engine's call
// binds to this definition at link time): "_no_draw" runs skip the draw itself but
// keep every upload and state change; the ImDrawList peer is measured both alone
// and with the same uploads and draws an OpenGL 3 back end would make.
#include "engine/render/renderer_2d.h"
#include "engine/gpu/texture.h"

#include "bench/alloc_counter.h"
#include "tests/support/gl_context.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <dlfcn.h>

#include <memory>
#include <vector>

namespace {
bool skip_draws = false;
using draw_elements_fn = void (*)(GLenum, GLsizei, GLenum, const void*);
draw_elements_fn real_draw_elements = nullptr;
} // namespace

extern "C" void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    if (!real_draw_elements)
        real_draw_elements = reinterpret_cast<draw_elements_fn>(dlsym(RTLD_NEXT, "glDrawElements"));
    if (!skip_draws)
        real_draw_elements(mode, count, type, indices);
}

namespace {

constexpr int shapes = 10000;
constexpr int side = 256; // the target, pixels

glm::vec2 place(int i) { return {float((i * 7) % (side - 2)), float((i * 13) % (side - 2))}; }

struct gl_setup {
    zorl::test::framebuffer target{side, side};
    zorl::renderer_2d ui{"shader/ui_vert.glsl", "shader/ui_frag.glsl"};
    std::vector<std::shared_ptr<zorl::texture>> textures;
    gl_setup()
    {
        for (unsigned char i = 0; i < 4; ++i) {
            const unsigned char pixels[16] = {i, 50, 100, 255, 200, i, 10, 255, 0, 0, i, 255, 255, 255, 255, 255};
            textures.push_back(std::make_shared<zorl::texture>(pixels, 2, 2, 4, false, 0));
        }
    }
};

gl_setup* gl()
{
    static gl_setup* setup = zorl::test::gl_context::get() ? new gl_setup : nullptr;
    return setup;
}

enum class kind { rects, images_grouped, images_interleaved };

// Grouped: 2,500 images of each texture in turn. Interleaved: the texture changes
// with every image, the worst case for any batcher.
int texture_for(kind k, int i) { return k == kind::images_grouped ? i / (shapes / 4) : i % 4; }

void renderer_frame(benchmark::State& state, kind k, bool draw)
{
    skip_draws = !draw;
    gl_setup* setup = gl();
    if (!setup) {
        state.SkipWithError("no GL context");
        return;
    }
    zorl::renderer_2d& ui = setup->ui;
    const glm::vec2 size(2.0f);
    const glm::vec4 colour(0.8f, 0.3f, 0.1f, 1.0f);
    auto frame = [&] {
        ui.begin({side, side});
        if (k == kind::rects) {
            for (int i = 0; i < shapes; ++i)
                ui.rect(place(i), size, colour);
        } else {
            for (int i = 0; i < shapes; ++i)
                ui.image(place(i), size, setup->textures[size_t(texture_for(k, i))]);
        }
        ui.end();
    };
    frame(); // warm-up
    glFinish();
    const long long before = bench::allocations.load();
    for (auto _ : state) {
        frame();
        glFinish(); // the GPU's share is not left queued for the next frame
    }
    skip_draws = false;
    state.counters["draw_calls"] = double(ui.last_draw_calls());
    state.counters["allocs_per_frame"] = double(bench::allocations.load() - before) / double(state.iterations());
    state.counters["shapes"] = benchmark::Counter(double(shapes), benchmark::Counter::kIsIterationInvariantRate);
}

struct imgui_setup {
    ImGuiContext* context;
    imgui_setup()
    {
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h); // builds the font atlas
        io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(intptr_t(1)));
        io.DisplaySize = ImVec2(float(side), float(side));
        io.DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame(); // fills the shared draw data (white pixel, clip rect, flags)
    }
};

// What ImGui's OpenGL 3 back end does with a list: upload its vertices and indices,
// then one draw a command with the command's texture bound. Drawn with the
// interface shader (ImDrawVert's colour is four normalised bytes).
struct imgui_gl {
    GLuint vertex_array = 0, vertex_buffer = 0, index_buffer = 0;
    imgui_gl()
    {
        glGenVertexArrays(1, &vertex_array);
        glBindVertexArray(vertex_array);
        glGenBuffers(1, &vertex_buffer);
        glGenBuffers(1, &index_buffer);
        glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), (void*)offsetof(ImDrawVert, pos));
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), (void*)offsetof(ImDrawVert, uv));
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert), (void*)offsetof(ImDrawVert, col));
        glBindVertexArray(0);
    }
    void draw(const ImDrawList& list)
    {
        glBindVertexArray(vertex_array);
        glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.VtxBuffer.Size * sizeof(ImDrawVert)), list.VtxBuffer.Data,
                     GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(list.IdxBuffer.Size * sizeof(ImDrawIdx)), list.IdxBuffer.Data,
                     GL_STREAM_DRAW);
        glActiveTexture(GL_TEXTURE0);
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            if (cmd.ElemCount == 0)
                continue;
            glBindTexture(GL_TEXTURE_2D, GLuint(reinterpret_cast<intptr_t>(cmd.GetTexID())));
            glDrawElements(GL_TRIANGLES, GLsizei(cmd.ElemCount),
                           sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(intptr_t(cmd.IdxOffset * sizeof(ImDrawIdx))));
        }
        glBindVertexArray(0);
    }
};

void imdrawlist_frame(benchmark::State& state, kind k, bool submit)
{
    static imgui_setup setup;
    gl_setup* gl_side = submit ? gl() : nullptr;
    if (submit && !gl_side) {
        state.SkipWithError("no GL context");
        return;
    }
    static imgui_gl* back_end = submit ? new imgui_gl : nullptr;
    if (submit && !back_end)
        back_end = new imgui_gl;
    ImDrawList list(ImGui::GetDrawListSharedData());
    const ImU32 colour = IM_COL32(204, 77, 26, 255);
    // Texture ids are GL names, as with ImGui's own back end; the font stands in
    // for the white texture solid shapes sample.
    static const unsigned char white_pixel[4] = {255, 255, 255, 255};
    static zorl::texture white(white_pixel, 1, 1, 4, false, 0);
    const ImTextureID font = reinterpret_cast<ImTextureID>(intptr_t(submit ? white.id() : 1));
    ImTextureID textures[4];
    for (int t = 0; t < 4; ++t) {
        textures[t] =
            reinterpret_cast<ImTextureID>(intptr_t(submit ? gl_side->textures[size_t(t)]->id() : unsigned(2 + t)));
    }
    if (submit) {
        gl_side->target.bind();
        gl_side->ui.begin({side, side}); // the same shader, projection and blending
    }
    auto frame = [&] {
        list._ResetForNewFrame();
        list.PushClipRect(ImVec2(0, 0), ImVec2(float(side), float(side)));
        list.PushTextureID(font);
        for (int i = 0; i < shapes; ++i) {
            const glm::vec2 p = place(i);
            if (k == kind::rects)
                list.AddRectFilled(ImVec2(p.x, p.y), ImVec2(p.x + 2, p.y + 2), colour);
            else
                list.AddImage(textures[texture_for(k, i)], ImVec2(p.x, p.y), ImVec2(p.x + 2, p.y + 2));
        }
        list.PopTextureID();
        list.PopClipRect();
        benchmark::DoNotOptimize(list.VtxBuffer.Data);
        if (submit) {
            back_end->draw(list);
            glFinish();
        }
    };
    frame(); // warm-up: the buffers grow once
    const long long before = bench::allocations.load();
    for (auto _ : state)
        frame();
    if (submit)
        gl_side->ui.end();
    int draws = 0;
    for (const ImDrawCmd& cmd : list.CmdBuffer)
        draws += cmd.ElemCount > 0 ? 1 : 0;
    state.counters["draw_calls"] = draws;
    state.counters["allocs_per_frame"] = double(bench::allocations.load() - before) / double(state.iterations());
    state.counters["shapes"] = benchmark::Counter(double(shapes), benchmark::Counter::kIsIterationInvariantRate);
}

#define SHAPES_BENCHMARKS(name, k)                                                                                     \
    BENCHMARK_CAPTURE(renderer_frame, name, k, true)->Unit(benchmark::kMicrosecond);                                   \
    BENCHMARK_CAPTURE(imdrawlist_frame, name##_gl, k, true)->Unit(benchmark::kMicrosecond);                            \
    BENCHMARK_CAPTURE(renderer_frame, name##_no_draw, k, false)->Unit(benchmark::kMicrosecond);                        \
    BENCHMARK_CAPTURE(imdrawlist_frame, name, k, false)->Unit(benchmark::kMicrosecond)

SHAPES_BENCHMARKS(rects, kind::rects);
SHAPES_BENCHMARKS(images_4_textures_grouped, kind::images_grouped);
SHAPES_BENCHMARKS(images_4_textures_interleaved, kind::images_interleaved);

} // namespace

BENCHMARK_MAIN();
