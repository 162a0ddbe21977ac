// Rain and snow under cover are dropped: the particle is projected into the weather camera's depth
// map and kept only in front of what the map holds. Lambert under a light from above.
#include gbuffer_outputs.glsl

in vec3 particle_world;
in vec3 particle_normal;
in vec4 clip_previous;
in vec4 clip_next;

uniform mat4 mat_world_to_weather_camera;
uniform sampler2D texture_depth;
uniform vec3 color_particle;

void main()
{
    vec4 weather = mat_world_to_weather_camera * vec4(particle_world, 1.0);
    vec3 ndc = weather.xyz / weather.w;
    if (ndc.z * 0.5 + 0.5 > texture(texture_depth, ndc.xy * 0.5 + 0.5).r + 0.001)
    {
        discard;
    }
    vec3 n = normalize(particle_normal);
    float lambert = 0.4 + 0.6 * max(n.y, 0.0);
    write_gbuffer(n, 1.0, vec4(color_particle * lambert, 1.0), clip_previous, clip_next);
}
