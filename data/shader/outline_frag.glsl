#version 330 core
// One flat colour: the glow's or the outline's.
uniform vec3 u_outline_colour;
out vec4 frag_colour;
void main() { frag_colour = vec4(u_outline_colour, 1.0); }
