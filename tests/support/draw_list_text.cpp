/*
 * Turns recorded draw commands into lines of text that tests can compare. The command's kind gives
 * the first word and a visitor over its payload gives the rest, which brings its own leading
 * space; uniform values pass through a second visitor. The kind and the payload are read
 * independently, so a mismatch between them shows in the text instead of failing.
 */
#include "tests/support/draw_list_text.h"

#include <cstdio>

namespace zorl::test {

namespace {

// The position in the table is the kind's number, so the order has to follow the engine's
// numbering, and a new kind needs both an entry and a higher bound here.
const char* kind_name(int kind)
{
    static const char* names[] = {
        "polygon_mode",  "use_shader",     "set_mat4",           "set_mat4_array", "set_vec3",
        "set_vec4",      "set_vec4_array", "set_float",          "set_int",        "bind_texture",
        "draw_elements", "draw_instanced", "draw_with_matrices", "depth_mask",     "blend_mode"};
    return kind >= 0 && kind < 15 ? names[kind] : "unknown";
}

std::string number(double x)
{
    // %g keeps six significant digits and drops trailing zeros: 1.0f prints as "1", and values
    // that differ only beyond the sixth digit read the same.
    char text[32];
    std::snprintf(text, sizeof text, "%g", x);
    return text;
}

std::string floats(const float* values, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += (i ? " " : "") + number(values[i]);
    return out;
}

std::string value_text(const zorl::uniform_variant& value)
{
    struct visitor {
        // glm stores a matrix column after column without gaps, so 16 floats can be read on from
        // the first; a translation shows up as the 13th to 15th.
        std::string operator()(const glm::mat4& m) const { return "mat4 " + floats(&m[0][0], 16); }
        std::string operator()(const glm::vec3& v) const { return floats(&v[0], 3); }
        std::string operator()(const glm::vec4& v) const { return floats(&v[0], 4); }
        std::string operator()(float x) const { return number(x); }
        std::string operator()(std::int32_t i) const { return std::to_string(i); }
        // Arrays are told by their length alone, so a test comparing these lines does not notice
        // changed elements.
        std::string operator()(const std::vector<glm::mat4>& ms) const { return std::to_string(ms.size()) + " mat4"; }
        std::string operator()(const std::vector<glm::vec4>& vs) const { return std::to_string(vs.size()) + " vec4"; }
    };
    return std::visit(visitor{}, value);
}

} // namespace

std::string describe(const zorl::draw_command& command)
{
    struct visitor {
        std::string operator()(const zorl::polygon_mode_args& a) const
        {
            return " " + std::to_string(a.face) + " " + std::to_string(a.mode);
        }
        // Only presence is printed, so a switch from one shader to another gives two equal lines.
        std::string operator()(const std::shared_ptr<zorl::shader>& s) const { return s ? " shader" : " null"; }
        std::string operator()(const zorl::uniform_value& u) const
        {
            return " " + u.name.str() + " " + value_text(u.value);
        }
        std::string operator()(const zorl::texture_binding& t) const
        {
            return std::string(t.texture ? " texture " : " null ") + std::to_string(t.unit);
        }
        std::string operator()(const zorl::draw_args& d) const
        {
            // The start index is added only when it is above zero. Mode 4, array 7, buffer 9, 36
            // indices and 1 instance read " 4 7 9 36 1", and a start at 12 adds " from 12".
            return " " + std::to_string(d.mode) + " " + std::to_string(d.vertex_array) + " " +
                std::to_string(d.index_buffer) + " " + std::to_string(d.index_count) + " " +
                std::to_string(d.instance_count) + (d.first_index > 0 ? " from " + std::to_string(d.first_index) : "");
        }
        std::string operator()(const zorl::instanced_draw_args& d) const
        {
            return " " + std::to_string(d.mode) + " " + std::to_string(d.vertex_array) + " " +
                std::to_string(d.index_buffer) + " " + std::to_string(d.index_count) + " " +
                std::to_string(d.matrices.size()) + " mat4";
        }
        // Without this overload a bool would be promoted to the integer one below and print as 1
        // or 0.
        std::string operator()(bool on) const { return on ? " true" : " false"; }
        std::string operator()(std::int32_t i) const { return " " + std::to_string(i); }
    };
    return kind_name(command.kind) + std::visit(visitor{}, command.payload);
}

std::vector<std::string> describe(const zorl::draw_list& list)
{
    std::vector<std::string> out;
    for (const zorl::draw_command& command : list.commands())
        out.push_back(describe(command));
    return out;
}

} // namespace zorl::test
