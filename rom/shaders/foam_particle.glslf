// Foam particles by noise inside a radial falloff; a particle below the sea's surface (read from the
// water camera's depth map, rebuilt through its inverse) is dropped, above it from below.
#include gbuffer_outputs.glsl

in vec3 particle_world;
in vec2 particle_uv;
in vec4 clip_previous;
in vec4 clip_next;

uniform mat4 mat_world_to_water_camera;
uniform mat4 mat_world_to_water_camera_inverse;
uniform float ocean_spacing_texels;
uniform vec3 underwater_color;
uniform sampler2D texture_water_depth;
uniform sampler2D texture_noise0;
uniform sampler2D texture_noise1;
uniform sampler2D texture_falloff;
uniform float timer;
uniform int is_underwater;
uniform int is_undersurface;

void main()
{
    vec4 water = mat_world_to_water_camera * vec4(particle_world, 1.0);
    vec2 ndc = water.xy / water.w;
    vec2 texel = ndc * 0.5 + 0.5;
    texel = floor(texel / ocean_spacing_texels + 0.5) * ocean_spacing_texels;
    float depth = texture(texture_water_depth, texel).r;
    vec4 surface = mat_world_to_water_camera_inverse * vec4(ndc, depth * 2.0 - 1.0, 1.0);
    bool below = particle_world.y < surface.y / surface.w - 0.1;
    if (below != (is_undersurface != 0))
    {
        discard;
    }
    float shape = texture(texture_falloff, particle_uv).r;
    float n = texture(texture_noise0, particle_uv + vec2(timer * 0.3, 0.0)).r *
              texture(texture_noise1, particle_uv * 0.5 - vec2(0.0, timer * 0.2)).r;
    float foam = shape * smoothstep(0.1, 0.4, n * 2.0);
    if (foam <= 0.01)
    {
        discard;
    }
    vec3 colour = is_underwater != 0 ? mix(vec3(0.9), underwater_color, 0.5) : vec3(0.95);
    write_gbuffer(vec3(0.0, 1.0, 0.0), 1.0, vec4(colour, foam), clip_previous, clip_next);
}
