// The heat map's glow over the screen: every drawn surface takes the heat stored over its world place
// (through the world-to-heat-map matrix), glowing in the light colour, more on faces turned up; less
// in daylight and over distance (fog), tinted under water. The halo switch lets the glow bloom wider.
#include light_common.glsl

in vec2 coord;

uniform mat4 mat_world_to_heatmap;
uniform sampler2D gnormal;
uniform sampler2D gdepth;
uniform sampler2D gcolor;
uniform sampler2D water_depth;
uniform sampler2D texture_heatmap;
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
    float depth = texture(gdepth, coord).r;
    if (depth >= 1.0)
    {
        light_out = vec4(0.0);
        return;
    }
    vec3 world = world_at(coord, depth);
    vec4 at = mat_world_to_heatmap * vec4(world, 1.0);
    vec2 heat_coord = at.xy / at.w * 0.5 + 0.5;
    float heat = texture(texture_heatmap, heat_coord).r;
    vec3 normal = normalize(texture(gnormal, coord).xyz * 2.0 - 1.0);
    vec3 albedo = texture(gcolor, coord).rgb;
    vec3 glow = light_color * heat * 0.05 * (0.5 + 0.5 * max(normal.y, 0.0)) * (0.6 + 0.4 * albedo);
    if (is_render_halo != 0)
        glow *= 1.5;
    float daylight = dot(mix(sky_color_horizon, sky_color_zenith, 0.5), vec3(0.2126, 0.7152, 0.0722));
    glow *= 1.0 - 0.5 * clamp(daylight, 0.0, 1.0);
    glow *= exp(-fog_density * distance(world, camera_position));
    float water = texture(water_depth, coord).r;
    if (is_underwater != 0 || water < depth)
        glow *= underwater_color;
    glow *= 0.95 + 0.1 * pixel_noise(gl_FragCoord.xy, rand_offset);
    light_out = vec4(glow, 1.0);
}
