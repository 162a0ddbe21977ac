// Damaged surfaces: painted as the opaque family, then charred by the noise texture sampled along the
// world position, down to a quarter of their colour.
#include gbuffer_outputs.glsl
#include opaque_paint.glsl

in vec3 world_position;
in vec3 world_normal;
in vec4 vertex_colour;
in vec4 clip_previous;
in vec4 clip_next;

uniform vec4 override_color;
uniform int is_preview;
uniform int is_force_color;
uniform int is_disable_color_replace;
uniform sampler2D texture_noise;
uniform float light_factor;

void main()
{
    vec4 colour = paint_colour(vertex_colour, override_color, override_color, override_color, is_force_color,
                               is_disable_color_replace, is_preview);
    vec2 at = world_position.xz * 0.37 + vec2(world_position.y * 0.21, -world_position.y * 0.13);
    float burn = texture(texture_noise, at).r;
    colour.rgb *= mix(0.25, 1.0, smoothstep(0.2, 0.8, burn));
    write_gbuffer(normalize(world_normal), light_factor, colour, clip_previous, clip_next);
}
