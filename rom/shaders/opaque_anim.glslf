// Skinned surfaces into the g-buffer: the vertex colour or, with is_override_color, the override
// colour; the preview tints toward pale blue.
#include gbuffer_outputs.glsl

in vec3 world_normal;
in vec4 vertex_colour;
in vec4 clip_previous;
in vec4 clip_next;
in float clip_amount;

uniform vec4 override_color;
uniform int is_override_color;
uniform int is_preview;
uniform float light_factor;

void main()
{
    if (clip_amount > 0.5)
        discard;
    vec3 colour = is_override_color != 0 ? override_color.rgb : vertex_colour.rgb;
    if (is_preview != 0)
        colour = mix(colour, vec3(0.35, 0.6, 1.0), 0.5);
    write_gbuffer(normalize(world_normal), light_factor, vec4(colour, 1.0), clip_previous, clip_next);
}
