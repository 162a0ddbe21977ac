// Fish into the g-buffer: the vertex colour, its brightness pulsing by the light phase. The additive
// kind glows: written unlit (light factor 0), brighter by its light factor.
#include gbuffer_outputs.glsl

in vec3 world_normal;
in vec4 vertex_colour;
in vec4 clip_previous;
in vec4 clip_next;

uniform float light_phase;
uniform float light_factor;

void main()
{
    float pulse = 0.85 + 0.15 * sin(light_phase);
#if IS_ADDITIVE
    vec4 colour = vec4(min(vertex_colour.rgb * (pulse * (1.0 + 0.5 * light_factor)), vec3(1.0)), 1.0);
    write_gbuffer(normalize(world_normal), 0.0, colour, clip_previous, clip_next);
#else
    vec4 colour = vec4(vertex_colour.rgb * pulse, 1.0);
    write_gbuffer(normalize(world_normal), light_factor, colour, clip_previous, clip_next);
#endif
}
