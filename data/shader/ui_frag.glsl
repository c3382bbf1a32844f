#version 330 core
// The texture sample times the vertex colour; solid shapes sample a white texture.
in vec2 v_uv;
in vec4 v_colour;

uniform sampler2D u_texture_0;

out vec4 frag_colour;

void main()
{
    frag_colour = texture(u_texture_0, v_uv) * v_colour;
}
