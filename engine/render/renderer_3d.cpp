#include "engine/render/renderer_3d.h"

#include "engine/render/clear.h"
#include "engine/render/fog_noise.h"
#include "engine/scene/render_object_3d.h"
#include "engine/scene/scene_3d.h"
#include "engine/gpu/shader.h"
#include "engine/scene/sky.h"
#include "engine/gpu/texture.h"
#include "engine/platform/window_glfw.h"

#include <GL/glew.h>

#include <algorithm>
#include <bit>
#include <chrono>

namespace zorl {

renderer_3d::renderer_3d(std::shared_ptr<window_glfw> window) : window_(std::move(window))
{
    clock_.start();
    glClearColor(clear_colour_.r, clear_colour_.g, clear_colour_.b, 1.0f);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Each pass plays the lit program built for the features its frame uses.
    draw_state_.set_feature_variants(true);
    // The main and shadow lists are each played whole at once, so what a draw would
    // set again over the draw before it is not recorded: most draws of a frame
    // repeat the program, material, light and shadow values of the one before. (The
    // outline list is played twice over uniforms set beside it, and keeps all.)
    main_list_.set_drop_repeats(true);
    shadow_list_.set_drop_repeats(true);
    if (window_)
        window_->on_draw = [this] { draw_frame(); };
}

renderer_3d::~renderer_3d()
{
    if (fog_noise_ != 0)
        glDeleteTextures(1, &fog_noise_);
    if (queries_[0] != 0)
        glDeleteQueries(2, queries_);
}

void renderer_3d::set_clear_colour(const glm::vec3& colour)
{
    clear_colour_ = colour;
    glClearColor(colour.r, colour.g, colour.b, 1.0f);
}

layer_settings renderer_3d::layer(int layer) { return layers_.try_emplace(layer).first->second; }

int renderer_3d::drawing_width() const
{
    if (!window_)
        return 1;
    return window_->render_width >= 1 ? window_->render_width : window_->width;
}

int renderer_3d::drawing_height() const
{
    if (!window_)
        return 1;
    return window_->render_height >= 1 ? window_->render_height : window_->height;
}

void renderer_3d::draw_frame()
{
    const std::int64_t now = clock_.microseconds();
    frame_seconds_ = float(now - last_microseconds_) / 1000000.0f;
    time_ = float(now) / 1000000.0f;
    last_microseconds_ = now;

    const int width = drawing_width();
    const int height = drawing_height();

    if (queries_[0] == 0)
        glGenQueries(2, queries_);
    glBeginQuery(GL_TIME_ELAPSED, queries_[frame_count_ % 2]);

    // Only draw_frame's own passes are timed, not a render into a texture.
    timing_frame_ = pass_timing_;
    if (timing_frame_) {
        glFinish();
        pass_times_ = {};
        pass_mark_ = stopwatch::clock::now();
    }
    if (!bloom_.begin(width, height)) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
        clear_colour_depth_stencil();
    }
    if (scene_) {
        scene_->set_viewport_size(glm::vec2(float(width), float(height)));
        render(scene_, true);
    }
    bloom_.end();
    mark_pass(pass_times_.bloom);
    timing_frame_ = false;
    glEndQuery(GL_TIME_ELAPSED);

    // The query of the frame before: read only when the GPU has it, never waited on.
    if (frame_count_ != 0) {
        const GLuint previous = queries_[(frame_count_ + 1) % 2];
        GLint available = 0;
        glGetQueryObjectiv(previous, GL_QUERY_RESULT_AVAILABLE, &available);
        if (available) {
            GLuint64 nanoseconds = 0;
            glGetQueryObjectui64v(previous, GL_QUERY_RESULT, &nanoseconds);
            gpu_milliseconds_ = float(double(nanoseconds) / 1000000.0);
        }
    }
    ++frame_count_;
}

void renderer_3d::render(const std::shared_ptr<scene_3d>& scene, bool shadows)
{
    draw_context& context = context_;
    collect(scene, context);
    // The snapshot is taken again only when the scene's drawables have changed since
    // the last: the stamp tells apart every set any scene has had.
    if (scene->drawables_stamp() != drawables_stamp_) {
        scene->drawables_into(drawables_);
        drawables_stamp_ = scene->drawables_stamp();
    }

    if (shadows && shadow_map_.enabled() && depth_shader_ && context.light.enabled) {
        // The light's direction points towards the sun; the map looks the way the
        // light travels, the opposite way.
        context.light_space = shadow_map_.light_space(context.eye_position, -context.light.direction);
        context.shadows_enabled = true;
        if (!shadow_map_.begin()) {
            context.shadows_enabled = false;
        } else {
            draw_context& casting = casting_;
            casting = context;
            casting.view = glm::mat4(1.0f);
            casting.projection = context.light_space;
            // The casters write the map: none of them may sample it meanwhile.
            casting.shadows_enabled = false;
            shadow_list_.clear();
            const float reach = shadow_map_.distance();
            casters_.clear();
            for (const std::shared_ptr<render_object_3d>& drawable : drawables_) {
                if (!drawable->visible() || !drawable->casts_shadow())
                    continue;
                if (glm::length(drawable->position() - context.eye_position) > reach)
                    continue;
                casters_.push_back(drawable.get());
            }
            draw_batches(shadow_list_, casting, casters_);
            draw_state_.begin(casting);
            // Depth is all the map keeps: every caster is placed by the depth program,
            // which skins and instances as the lit one does, and no caster pays for
            // its own lighting.
            draw_state_.set_shader(depth_shader_);
            draw_state_.play_all(shadow_list_);
            draw_state_.set_shader(nullptr);
            shadow_map_.end(drawing_width(), drawing_height());
            mark_pass(pass_times_.shadow);
        }
    }

    if (context.shadows_enabled)
        shadow_map_.bind(context.shadow_map_unit);
    if (fog_noise_ == 0)
        make_fog_noise();
    glActiveTexture(GLenum(GL_TEXTURE0 + context.fog_noise_unit));
    glBindTexture(GL_TEXTURE_2D, fog_noise_);
    glActiveTexture(GL_TEXTURE0);

    main_list_.clear();
    draw_state_.begin(context);

    opaque_by_state_.clear();
    program_ranks_.start();
    state_ranks_.start();
    transparent_.clear();
    highlighted_.clear();
    for (const std::shared_ptr<render_object_3d>& drawable : drawables_) {
        if (!is_visible(*drawable, context.eye_position, context.frustum))
            continue;
        if (drawable->glow_width() > 0.0f || drawable->outline_width() > 0.0f)
            highlighted_.push_back(drawable.get());
        const glm::vec3 offset = drawable->position() - context.eye_position;
        if (drawable->is_transparent()) {
            transparent_.emplace_back(glm::length(offset), drawable.get());
        } else {
            // A squared distance is a float of sign 0, whose bits order as it does.
            const float distance = glm::dot(offset, offset);
            const shader* program = drawable->shader().get();
            const std::uint32_t rank = state_ranks_.rank(program, drawable->material().get());
            opaque_by_state_.push_back({program_ranks_.rank(program, nullptr), std::uint32_t(opaque_by_state_.size()),
                                        (std::uint64_t(rank) << 32) | std::bit_cast<std::uint32_t>(distance),
                                        drawable.get()});
        }
    }
    // Opaque draws by program, then by state (program and material), so that the
    // draw state switches each as seldom as it can, and within one state nearest
    // first, so that the depth test turns away the hidden pixels before they are
    // shaded; the depth test makes their order invisible. Drawables of one state at
    // one distance keep the scene's order. (A plain sort on program, key and place: a
    // stable sort would take a buffer each frame.)
    std::sort(opaque_by_state_.begin(), opaque_by_state_.end(), [](const drawable_state& a, const drawable_state& b) {
        if (a.program != b.program)
            return a.program < b.program;
        return a.key != b.key ? a.key < b.key : a.order < b.order;
    });
    opaque_.clear();
    for (const drawable_state& entry : opaque_by_state_)
        opaque_.push_back(entry.drawable);
    draw_batches(main_list_, context, opaque_);
    const std::size_t opaque_commands = main_list_.commands().size();

    if (const std::shared_ptr<zorl::sky> sky = scene->sky()) {
        sky->set_position(context.eye_position);
        main_list_.set_bounds(glm::vec3(0.0f), 0.0f);
        sky->draw(main_list_, context);
    }

    std::sort(transparent_.begin(), transparent_.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [distance, drawable] : transparent_) {
        main_list_.set_bounds(glm::vec3(0.0f), 0.0f);
        drawable->draw(main_list_, context);
    }

    // The lit program is played as its variant for what this frame draws.
    draw_state_.add_list_features(main_list_);
    // Closed opaque meshes lose their back faces here, which their front faces hide:
    // half the triangles of such a mesh are neither set up nor shaded.
    draw_state_.set_back_face_culling(true);
    // The opaque draws' depth first, when they cover the drawing often enough over:
    // the lit program then shades each of their pixels once, not once for every
    // surface drawn over it.
    depth_pass_drawn_ = false;
    if (depth_pass_ != depth_pass_mode::never) {
        const glm::vec2 size = context.viewport_size;
        depth_pass_estimate_ =
            estimate_depth_pass(main_list_.commands(), opaque_commands, opaque_, context, int(size.x), int(size.y));
        depth_pass_drawn_ = depth_pass_ == depth_pass_mode::always || depth_pass_pays(depth_pass_estimate_);
    }
    if (depth_pass_drawn_)
        draw_state_.play_depth(main_list_, opaque_commands);
    draw_state_.set_unblended_opaque_draws(true);
    draw_state_.play_all(main_list_);
    draw_state_.set_unblended_opaque_draws(false);
    draw_state_.set_back_face_culling(false);
    mark_pass(pass_times_.main);

    // The highlight passes work from this render's snapshot.
    glow_pass(highlighted_, context);
    outline_pass(highlighted_, context);
    mark_pass(pass_times_.highlights);
}

void renderer_3d::mark_pass(double& into)
{
    if (!timing_frame_)
        return;
    glFinish();
    const stopwatch::clock::time_point now = stopwatch::clock::now();
    into += std::chrono::duration<double, std::milli>(now - pass_mark_).count();
    pass_mark_ = now;
}

bool renderer_3d::is_visible(render_object_3d& drawable, const glm::vec3& eye, const zorl::frustum& frustum)
{
    if (!drawable.visible())
        return false;
    // Most drawables share the layer of the one before: the map is searched only
    // when the layer changes (its entries stay where they are, never erased).
    const int layer = drawable.render_layer();
    if (!last_layer_settings_ || layer != last_layer_) {
        last_layer_settings_ = &layers_.try_emplace(layer).first->second;
        last_layer_ = layer;
    }
    const layer_settings& settings = *last_layer_settings_;
    if (!settings.enabled)
        return false;
    const glm::vec3 position = drawable.position();
    if (glm::length(position - eye) >= settings.draw_distance)
        return false;
    const float radius = drawable.bounding_radius();
    if (radius <= 0.0f)
        return true;
    return frustum.contains_sphere(position, radius);
}

void renderer_3d::draw_batches(draw_list& list, const draw_context& context,
                               const std::vector<render_object_3d*>& drawables)
{
    for (std::size_t i = 0; i < groups_used_; ++i)
        groups_[i].members.clear();
    groups_used_ = 0;
    // The keys stay with their emptied lists, so that the keys of every frame find
    // their room again; keys of drawables long gone are let go now and then.
    if (groups_by_key_.size() > 64 && groups_by_key_.size() > 4 * groups_.size())
        groups_by_key_.clear();
    for (auto& [key, with_key] : groups_by_key_)
        with_key.clear();

    for (render_object_3d* drawable : drawables) {
        const void* key = drawable->batch_key();
        if (!key) {
            // Anywhere, unless the drawable's draw says where it lies.
            list.set_bounds(glm::vec3(0.0f), 0.0f);
            drawable->draw(list, context);
            continue;
        }
        const shader* program = drawable->shader().get();
        std::vector<std::size_t>& with_key = groups_by_key_[key];
        std::size_t found = groups_used_;
        for (std::size_t index : with_key) {
            if (groups_[index].program == program) {
                found = index;
                break;
            }
        }
        if (found == groups_used_) {
            if (groups_used_ == groups_.size())
                groups_.emplace_back();
            groups_[found].key = key;
            groups_[found].program = program;
            ++groups_used_;
            with_key.push_back(found);
        }
        groups_[found].members.push_back(drawable);
    }

    for (std::size_t i = 0; i < groups_used_; ++i) {
        std::vector<render_object_3d*>& members = groups_[i].members;
        list.set_bounds(glm::vec3(0.0f), 0.0f);
        if (members.size() == 1)
            members.front()->draw(list, context);
        else
            // The base draw_batch draws each member alone, so a class without its
            // own batched draw comes out as plain draws.
            members.front()->draw_batch(list, context, members);
    }
}

void renderer_3d::render_to_texture(const std::shared_ptr<scene_3d>& scene, render_texture& target,
                                    const glm::vec4& clear_colour)
{
    if (!scene || target.framebuffer() == 0)
        return;
    GLint framebuffer = 0;
    GLint viewport[4] = {};
    GLfloat clear[4] = {};
    GLboolean depth_writes = GL_TRUE;
    GLint blend_factors[4] = {};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_writes);
    glGetIntegerv(GL_BLEND_SRC_RGB, &blend_factors[0]);
    glGetIntegerv(GL_BLEND_DST_RGB, &blend_factors[1]);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &blend_factors[2]);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &blend_factors[3]);
    const GLboolean blend = glIsEnabled(GL_BLEND);
    const GLboolean depth_test = glIsEnabled(GL_DEPTH_TEST);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);

    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
    glViewport(0, 0, target.width(), target.height());
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(clear_colour.r, clear_colour.g, clear_colour.b, clear_colour.a);
    clear_colour_depth_stencil();

    scene->set_viewport_size(glm::vec2(float(target.width()), float(target.height())));
    render(scene, false);

    auto set_enabled = [](GLenum capability, GLboolean on) {
        if (on)
            glEnable(capability);
        else
            glDisable(capability);
    };
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glDepthMask(depth_writes);
    set_enabled(GL_BLEND, blend);
    set_enabled(GL_DEPTH_TEST, depth_test);
    set_enabled(GL_SCISSOR_TEST, scissor);
    glBlendFuncSeparate(GLenum(blend_factors[0]), GLenum(blend_factors[1]), GLenum(blend_factors[2]),
                        GLenum(blend_factors[3]));
}

void renderer_3d::make_fog_noise()
{
    // Made on unit 0, whose binding every surface draw sets anyway: the unit left
    // active here may be the shadow map's, just bound for this frame.
    glActiveTexture(GL_TEXTURE0);
    fog_noise_ = make_fog_noise_texture();
    glBindTexture(GL_TEXTURE_2D, 0);
}

} // namespace zorl
