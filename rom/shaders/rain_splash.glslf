// Rain splashes: Lambert under a light from above in the particle colour.
#include gbuffer_outputs.glsl

in vec3 particle_normal;
in vec4 clip_previous;
in vec4 clip_next;

uniform vec3 color_particle;

void main()
{
    vec3 n = normalize(particle_normal);
    float lambert = 0.4 + 0.6 * max(n.y, 0.0);
    write_gbuffer(n, 1.0, vec4(color_particle * lambert, 1.0), clip_previous, clip_next);
}
