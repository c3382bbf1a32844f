#version 330 core
// Depth is all the shadow map keeps: nothing to colour.
void main() {}
