// The highlight passes of zorl::renderer_3d, run after the main pass: the additive
// glow around drawables with a glow width, and the stencil outline (a rim of one
// colour outside the silhouette) around drawables with an outline width. Both play
// each chosen drawable's own recording through the outline shader.
#include "engine/render/renderer_3d.h"

#include "engine/scene/render_object_3d.h"
#include "engine/gpu/shader.h"

#include <GL/glew.h>

namespace zorl {

namespace {

void set_outline_uniforms(shader& program, float width, const glm::vec3& colour)
{
    program.use();
    if (const int at = program.uniform_location("u_outline_width"); at >= 0)
        glUniform1f(at, width);
    if (const int at = program.uniform_location("u_outline_colour"); at >= 0)
        glUniform3f(at, colour.r, colour.g, colour.b);
}

// Added onto the picture, tested against depth but never writing it.
void glow_blending()
{
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
}

bool sets_blending_or_depth_writes(const draw_list& list)
{
    for (const draw_command& command : list.commands())
        if (command.kind == draw_kind::blend_mode || command.kind == draw_kind::depth_mask)
            return true;
    return false;
}

} // namespace

void renderer_3d::glow_pass(const std::vector<render_object_3d*>& highlighted, const draw_context& context)
{
    if (!outline_shader_)
        return;
    bool drawn = false;
    for (render_object_3d* drawable : highlighted) {
        if (drawable->glow_width() <= 0.0f)
            continue;
        if (!drawn) {
            // Only the back faces of the widened shape: the halo around the drawable.
            glEnable(GL_DEPTH_TEST);
            glEnable(GL_CULL_FACE);
            glCullFace(GL_FRONT);
            glow_blending();
            drawn = true;
        }
        outline_list_.clear();
        drawable->draw(outline_list_, context);
        set_outline_uniforms(*outline_shader_, drawable->glow_width(), drawable->glow_colour());
        draw_state_.reset();
        draw_state_.set_shader(outline_shader_);
        draw_state_.play_all(outline_list_);
        draw_state_.set_shader(nullptr);
        // A see-through drawable's own commands leave alpha blending and depth writes
        // behind; without this every later glow of the pass would be drawn with them.
        if (sets_blending_or_depth_writes(outline_list_))
            glow_blending();
    }
    if (!drawn)
        return;
    glCullFace(GL_BACK);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    draw_state_.reset();
}

void renderer_3d::outline_pass(const std::vector<render_object_3d*>& highlighted, const draw_context& context)
{
    if (!outline_shader_)
        return;
    bool drawn = false;
    for (render_object_3d* drawable : highlighted) {
        if (drawable->outline_width() <= 0.0f)
            continue;
        drawn = true;
        outline_list_.clear();
        drawable->draw(outline_list_, context);

        // Mark the silhouette, whatever lies in front of it. The write mask is opened
        // before the clear, which it governs: the previous rim left it closed, and
        // each drawable needs a fresh stencil so that rims overlap freely.
        glStencilMask(0xFF);
        glClear(GL_STENCIL_BUFFER_BIT);
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_ALWAYS, 1, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDisable(GL_DEPTH_TEST);
        set_outline_uniforms(*outline_shader_, 0.0f, drawable->outline_colour());
        draw_state_.reset();
        draw_state_.set_shader(outline_shader_);
        draw_state_.play_all(outline_list_);
        draw_state_.set_shader(nullptr);

        // The widened shape where the stencil is not marked, depth-tested: the rim.
        glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
        glStencilMask(0x00);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glEnable(GL_DEPTH_TEST);
        set_outline_uniforms(*outline_shader_, drawable->outline_width(), drawable->outline_colour());
        draw_state_.reset();
        draw_state_.set_shader(outline_shader_);
        draw_state_.play_all(outline_list_);
        draw_state_.set_shader(nullptr);
    }
    if (!drawn)
        return;
    glStencilMask(0xFF);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    draw_state_.reset();
}

} // namespace zorl
