/*
 * Keeps a square depth texture behind its own framebuffer, together with the matrix that maps
 * world points into it. A pass runs from begin, which builds the GL objects through create if
 * needed and redirects drawing, to end, which must follow each begin that returned true. Between
 * them the caller draws the casters with the matrix from light_space; bind then offers the texture
 * for sampling. Teardown goes through release, whose zeroed ids make the next begin build afresh.
 */
#include "engine/render/shadow_map.h"

#include "engine/console.h"
#include "engine/gpu/gpu_counts.h"

#include <GL/glew.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace zorl {

shadow_map::~shadow_map() { release(); }

void shadow_map::set_enabled(bool on)
{
    enabled_ = on;
    if (!on)
        release();
}

void shadow_map::set_size(int texels)
{
    // The clamped value is what gets compared, so asking for 8000 when the map is already at 4096
    // keeps the GL objects.
    const int clamped = std::clamp(texels, 256, 4096);
    if (clamped == size_)
        return;
    size_ = clamped;
    release();
}

void shadow_map::set_distance(float distance) { distance_ = std::max(distance, 10.0f); }

bool shadow_map::create()
{
    if (framebuffer_ != 0 && size_ == built_size_)
        return true;
    release();
    glGenFramebuffers(1, &framebuffer_);
    // Counted only for a non-zero id, the same test under which release counts down, so the total
    // stays balanced when creation fails.
    if (framebuffer_ != 0)
        gpu_count::render_targets(+1);
    glGenTextures(1, &depth_texture_);

    glBindTexture(GL_TEXTURE_2D, depth_texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size_, size_, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    // Outside the map counts as lit.
    const float border[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    // Lookups return the result of reference <= stored depth instead of the depth itself, so the
    // border of 1.0 passes for any reference up to 1.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);

    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_texture_, 0);
    const GLenum none = GL_NONE;
    // There is no colour attachment, so drawing and reading colour are both switched off for this
    // framebuffer.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);

    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status == GL_FRAMEBUFFER_COMPLETE) {
        built_size_ = size_;
        return true;
    }
    console_red({"shadow_map: incomplete framebuffer"});
    release();
    return false;
}

void shadow_map::release()
{
    if (depth_texture_ != 0)
        glDeleteTextures(1, &depth_texture_);
    if (framebuffer_ != 0) {
        glDeleteFramebuffers(1, &framebuffer_);
        gpu_count::render_targets(-1);
    }
    depth_texture_ = 0;
    framebuffer_ = 0;
    built_size_ = 0;
}

glm::mat4 shadow_map::light_space(const glm::vec3& centre, const glm::vec3& direction)
{
    const float d = distance_;
    glm::vec3 along = glm::length(direction) < 0.0001f ? glm::vec3(0.0f, -1.0f, 0.0f) : glm::normalize(direction);
    const glm::vec3 eye = centre - along * d;
    // A light within about 8 degrees of vertical would be nearly parallel to the y axis and make
    // the view matrix degenerate, so z serves as up there.
    const glm::vec3 up = std::abs(along.y) > 0.99f ? glm::vec3(0.0f, 0.0f, 1.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
    const glm::mat4 view = glm::lookAtRH(eye, centre, up);
    // The centre lies at depth d. With d = 120 the box is 240 wide and reaches 300 from the eye,
    // which is 180 past the centre.
    const glm::mat4 projection = glm::orthoRH_NO(-d, d, -d, d, 0.1f, 2.5f * d);
    light_space_ = projection * view;
    return light_space_;
}

bool shadow_map::begin()
{
    if (!enabled_)
        return false;
    // Asked before create, which leaves framebuffer 0 bound when it builds: asked
    // after, the first shadowed frame would go on into the window instead of the
    // target bound before (the bloom's).
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    if (!create())
        return false;
    previous_framebuffer_ = previous;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, size_, size_);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Only back faces write depth: the lit side of a caster does not shadow itself.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    return true;
}

void shadow_map::end(int width, int height)
{
    // Only the framebuffer binding is remembered by begin; culling ends up off whatever it was
    // before.
    glCullFace(GL_BACK);
    glDisable(GL_CULL_FACE);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous_framebuffer_));
    glViewport(0, 0, width, height);
}

void shadow_map::bind(int unit) const
{
    if (depth_texture_ == 0)
        return;
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, depth_texture_);
}

} // namespace zorl
