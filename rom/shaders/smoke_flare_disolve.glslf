// Dissolving smoke: the noise eats the particle as its vertex alpha falls; what is left is lit by
// Lambert in the main light's colour.
#include gbuffer_outputs.glsl

in vec3 particle_normal;
in vec4 particle_colour;
in vec2 particle_coord;
in vec4 clip_previous;
in vec4 clip_next;

uniform vec4 override_color;
uniform vec3 main_light_color;
uniform sampler2D texture_noise0;

void main()
{
    if (texture(texture_noise0, particle_coord).r > particle_colour.a)
    {
        discard;
    }
    vec3 n = normalize(particle_normal);
    float lambert = 0.4 + 0.6 * max(n.y, 0.0);
    vec3 colour = override_color.rgb * particle_colour.rgb * main_light_color * lambert;
    write_gbuffer(n, 1.0, vec4(colour, override_color.a), clip_previous, clip_next);
}
