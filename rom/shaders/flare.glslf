// Flares: flames of the shared rule tinted by the vertex colour.
#include gbuffer_outputs.glsl
#include flame.glsl

in vec3 particle_normal;
in vec2 particle_uv;
in vec4 particle_tint;
in vec4 clip_previous;
in vec4 clip_next;

void main()
{
    write_flame(normalize(particle_normal), particle_uv, particle_tint, clip_previous, clip_next);
}
