// The screen quad.
#include screen_quad.glsl
