// A point light added to the lit image: the surface colour times the light colour, Lambert toward the
// light and a smooth falloff to its range (xyz position, w range). With the halo, the light scattered
// toward the eye by the air (its fog density) along the view ray up to the surface, fainter in
// daylight. Surfaces behind the water surface, or everything under water, take the water's colour.
#include light_common.glsl

uniform sampler2D gnormal;
uniform sampler2D gdepth;
uniform sampler2D gcolor;
uniform sampler2D water_depth;
uniform vec4 light_pos_range;
uniform vec3 light_color;
uniform vec3 camera_position;
uniform float fog_density;
uniform int is_render_halo;
uniform vec3 sky_color_horizon;
uniform vec3 sky_color_zenith;
uniform vec3 underwater_color;
uniform int is_underwater;
uniform vec2 rand_offset;

out vec4 light_out;

void main()
{
    vec2 screen = gl_FragCoord.xy / vec2(textureSize(gdepth, 0));
    float depth = texture(gdepth, screen).r;
    vec3 world = world_at(screen, depth);
    float range = light_pos_range.w;
    vec3 colour = vec3(0.0);
    if (depth < 1.0)
    {
        vec3 to_light = light_pos_range.xyz - world;
        float d = length(to_light);
        vec4 normal_light = texture(gnormal, screen);
        vec3 normal = normalize(normal_light.xyz * 2.0 - 1.0);
        float lambert = max(dot(normal, to_light / max(d, 1e-4)), 0.0);
        colour = texture(gcolor, screen).rgb * light_color * (lambert * range_falloff(d, range) * normal_light.a);
    }
    if (is_render_halo != 0)
    {
        vec3 to_surface = world - camera_position;
        float length_to_surface = length(to_surface);
        vec3 ray = to_surface / max(length_to_surface, 1e-4);
        float daylight = dot(mix(sky_color_horizon, sky_color_zenith, 0.5), vec3(0.2126, 0.7152, 0.0722));
        float halo = in_scattering(camera_position, ray, length_to_surface, light_pos_range.xyz, range);
        halo *= fog_density * 40.0 * (1.0 - 0.5 * clamp(daylight, 0.0, 1.0));
        colour += light_color * halo * (0.95 + 0.1 * pixel_noise(gl_FragCoord.xy, rand_offset));
    }
    float water = texture(water_depth, screen).r;
    if (is_underwater != 0 || water < depth)
        colour *= underwater_color;
    light_out = vec4(colour, 1.0);
}
