#include "engine/gpu/shader.h"

#include "engine/console.h"
#include "engine/files.h"
#include "engine/gpu/detail/shader_includes.h"
#include "engine/gpu/gpu_counts.h"

#include <GL/glew.h>

#include <algorithm>

namespace zorl {

namespace {

std::uint64_t deleted_program_count = 0;

constexpr GLsizei log_size = 1024;
constexpr GLint shadow_sampler_unit = 15;

std::string source_from_file(const std::string& path)
{
    // A missing file gives an empty source; compiling it then says what went wrong.
    return files::read(path).value_or(std::string{});
}

// Each line #include "name" becomes the engine's shared text of that name
// (shader_includes.h). A name the engine does not have stays as it is, and the
// compiler then refuses the line and says where.
std::string with_includes(std::string source)
{
    constexpr std::string_view directive = "#include \"";
    for (std::size_t at = 0; at < source.size();) {
        const std::size_t line_end = std::min(source.find('\n', at), source.size());
        const std::string_view line = std::string_view(source).substr(at, line_end - at);
        const std::size_t name_end = line.find('"', directive.size());
        if (line.substr(0, directive.size()) == directive && name_end != std::string_view::npos) {
            if (const char* text = shader_include(line.substr(directive.size(), name_end - directive.size()))) {
                source.replace(at, line_end - at, text);
                at += std::char_traits<char>::length(text);
                continue;
            }
        }
        at = line_end + 1;
    }
    return source;
}

void compile_stage(GLuint program, GLenum type, const char* stage_name, const std::string& source)
{
    const GLuint stage = glCreateShader(type);
    const GLchar* text = source.c_str();
    const GLint length = GLint(source.size());
    glShaderSource(stage, 1, &text, &length);
    glCompileShader(stage);
    GLint compiled = GL_FALSE;
    glGetShaderiv(stage, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        GLchar log[log_size] = {};
        glGetShaderInfoLog(stage, log_size, nullptr, log);
        const std::string what = std::string("error compiling ") + stage_name;
        // The compiler's log is the engine's own multi-line text: kept as its lines.
        console_log(console_colour::red, {what}, log);
    }
    // Attached even when it failed: the link then fails and says why.
    glAttachShader(program, stage);
    // Flagged for deletion; it lives as long as the program it is attached to.
    glDeleteShader(stage);
}

std::string program_log(GLuint program)
{
    GLchar log[log_size] = {};
    glGetProgramInfoLog(program, log_size, nullptr, log);
    return log;
}

void point_shadow_samplers_at_their_unit(GLuint program)
{
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    GLint previous = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glUseProgram(program);
    for (GLint index = 0; index < count; ++index) {
        GLchar name[128] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, GLuint(index), sizeof name, nullptr, &size, &type, name);
        if (type == GL_SAMPLER_2D_SHADOW)
            glUniform1i(glGetUniformLocation(program, name), shadow_sampler_unit);
    }
    // The previous program may have been deleted while current; it is gone now that
    // it no longer is, and using its name again would be an error.
    if (previous != 0 && !glIsProgram(GLuint(previous)))
        previous = 0;
    glUseProgram(GLuint(previous));
}

// A program deleted while in use lives on until another replaces it, and its name
// dies then: whoever saved the name to put it back (the interface's renderer does)
// would put back a name that is gone. So it is let go first.
void delete_program(GLuint program)
{
    GLint in_use = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &in_use);
    if (static_cast<GLuint>(in_use) == program)
        glUseProgram(0);
    glDeleteProgram(program);
    ++deleted_program_count;
    gpu_count::shaders(-1);
}

} // namespace

shader::shader(const std::string& vertex, const std::string& fragment, int source_kind)
{
    if (source_kind == source_files) {
        vertex_source_ = with_includes(source_from_file(vertex));
        fragment_source_ = with_includes(source_from_file(fragment));
    } else if (source_kind == source_strings) {
        vertex_source_ = with_includes(vertex);
        fragment_source_ = with_includes(fragment);
    }
    takes_features_ = vertex_source_.find("ZORL_VARIANT") != std::string::npos ||
        fragment_source_.find("ZORL_VARIANT") != std::string::npos;
    solid_surface_ = fragment_source_.find("ZORL_SOLID_SURFACE") != std::string::npos;
}

shader::~shader()
{
    if (program_ != 0)
        delete_program(program_);
}

std::uint64_t shader::programs_deleted() { return deleted_program_count; }

void shader::compile()
{
    uniform_cache_.clear();
    locations_by_id_.clear();
    // Built again from the sources on their next ask.
    for (std::unique_ptr<shader>& made : variants_)
        made.reset();
    depth_only_.reset();
    linked_ = false;
    if (program_ != 0)
        delete_program(program_);
    program_ = glCreateProgram();
    if (program_ == 0)
        console_red({"error creating shader program"});
    else
        gpu_count::shaders(+1);

    compile_stage(program_, GL_VERTEX_SHADER, "vertex", vertex_source_);
    compile_stage(program_, GL_FRAGMENT_SHADER, "fragment", fragment_source_);

    glLinkProgram(program_);
    GLint linked = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (!linked) {
        console_log(console_colour::red, {"error linking shader program"}, program_log(program_));
        return;
    }
    linked_ = true;

    point_shadow_samplers_at_their_unit(program_);

    glValidateProgram(program_);
    GLint valid = GL_FALSE;
    glGetProgramiv(program_, GL_VALIDATE_STATUS, &valid);
    if (!valid)
        console_log(console_colour::red, {"error validating shader program"}, program_log(program_));
}

shader& shader::variant(std::uint32_t features)
{
    if (!takes_features_)
        return *this;
    const bool by_vertex = features == shader_feature::lit_by_vertex;
    features &= shader_feature::all;
    if (features == shader_feature::all)
        return *this;
    std::unique_ptr<shader>& made = by_vertex ? lit_by_vertex_ : variants_[features];
    if (!made) {
        std::string defines = "#define ZORL_VARIANT\n";
        if (by_vertex)
            defines += "#define ZORL_LIT_BY_VERTEX\n";
        if (features & shader_feature::point_lights)
            defines += "#define ZORL_POINT_LIGHTS\n";
        if (features & shader_feature::fog_banks)
            defines += "#define ZORL_FOG_BANKS\n";
        if (features & shader_feature::shadows)
            defines += "#define ZORL_SHADOWS\n";
        if (features & shader_feature::distance_fog)
            defines += "#define ZORL_DISTANCE_FOG\n";
        if (features & shader_feature::terrain)
            defines += "#define ZORL_TERRAIN\n";
        if (features & shader_feature::texture)
            defines += "#define ZORL_TEXTURE\n";
        if (features & shader_feature::sheen)
            defines += "#define ZORL_SHEEN\n";
        if (features & shader_feature::skinning)
            defines += "#define ZORL_SKINNING\n";
        if (features & shader_feature::specular)
            defines += "#define ZORL_SPECULAR\n";
        if (features & shader_feature::waves)
            defines += "#define ZORL_WAVES\n";
        if (features & shader_feature::instanced)
            defines += "#define ZORL_INSTANCED\n";
        // After the #version line, which must come first.
        auto with_defines = [&](const std::string& source) {
            const std::size_t line_end = source.find('\n');
            if (source.rfind("#version", 0) != 0 || line_end == std::string::npos)
                return defines + source;
            return source.substr(0, line_end + 1) + defines + source.substr(line_end + 1);
        };
        made = std::make_unique<shader>(with_defines(vertex_source_), with_defines(fragment_source_), source_strings);
        made->compile();
    }
    return *made;
}

shader& shader::depth_only()
{
    if (!depth_only_) {
        depth_only_ = std::make_unique<shader>(vertex_source_, "#version 330 core\nvoid main() {}\n", source_strings);
        depth_only_->compile();
    }
    return *depth_only_;
}

void shader::use() const
{
    // GL refuses an unlinked program with an error and keeps the previous one.
    glUseProgram(linked_ ? program_ : 0);
}

int shader::uniform_location(std::string_view name)
{
    if (auto found = uniform_cache_.find(name); found != uniform_cache_.end())
        return found->second;
    std::string key(name);
    // Asking an unlinked program is a GL error; it has no uniforms anyway.
    const GLint location = linked_ ? glGetUniformLocation(program_, key.c_str()) : -1;
    uniform_cache_.emplace(std::move(key), location);
    return location;
}

int shader::uniform_location(std::uint32_t name_id, std::string_view name)
{
    if (name_id >= locations_by_id_.size())
        locations_by_id_.resize(std::size_t(name_id) + 1, unknown_location);
    int32_t& location = locations_by_id_[name_id];
    if (location == unknown_location)
        location = uniform_location(name);
    return location;
}

} // namespace zorl
