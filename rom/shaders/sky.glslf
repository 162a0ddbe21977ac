// The sky: a gradient from the colour below to the colour above by the dome's height, unlit, with
// less than a third of an 8-bit step of noise against banding.
#include gbuffer_outputs.glsl

in float height;
in vec4 clip_previous;
in vec4 clip_next;

uniform vec3 sky_color_up;
uniform vec3 sky_color_down;
uniform vec2 rand_offset;

void main()
{
    vec3 colour = mix(sky_color_down, sky_color_up, clamp(height, 0.0, 1.0));
    float noise = fract(sin(dot(gl_FragCoord.xy + rand_offset * 64.0, vec2(12.9898, 78.233))) * 43758.547);
    write_gbuffer(vec3(0.0), 0.0, vec4(colour + (noise - 0.5) / 800.0, 1.0), clip_previous, clip_next);
}
