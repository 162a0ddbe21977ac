// Vertex-animated surfaces into the g-buffer: the vertex colour, or the override colour when forced
// or when the vertex names a paint slot (alpha byte 1 to 3).
#include gbuffer_outputs.glsl
#include opaque_paint.glsl

in vec3 world_normal;
in vec4 vertex_colour;
in vec4 clip_previous;
in vec4 clip_next;

uniform vec4 override_color;
uniform int is_preview;
uniform int is_force_color;
uniform float light_factor;

void main()
{
    vec4 colour = paint_colour(vertex_colour, override_color, override_color, override_color, is_force_color, 0,
                               is_preview);
    write_gbuffer(normalize(world_normal), light_factor, colour, clip_previous, clip_next);
}
