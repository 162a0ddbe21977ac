// The sun over the whole screen. Where something was drawn: the surface colour lit by the sun (Lambert
// times the shadow of the cascade its distance falls in) and by the ambient gradient (low to high
// colour by the normal's height, times the ambient occlusion), mixed by the light factor; then fog
// toward the horizon colour, volcanic ash and, under water, the water's colour. Where nothing was
// drawn (depth 1): the sky, horizon to zenith by the view ray's height; the water's colour under water.
//
// The shadow atlas holds the four cascades as its four quarters: cascade i at ((i mod 2) / 2, (i / 2)
// / 2). SHADOW_QUALITY 0 reads no shadow, 1 one tap, 2 and above 3 x 3 taps.
#include light_common.glsl

in vec2 coord;

uniform sampler2D gnormal;
uniform sampler2D gcolor;
uniform sampler2D gdepth;
#if ENABLE_SSAO
uniform sampler2D texture_ssao;
#endif
uniform sampler2D texture_water_depth;
uniform vec4 far_distances;
uniform mat4 mat_world_to_shadow[4];
uniform sampler2D texture_shadow_main_light0;
uniform vec3 camera_position;
uniform float camera_near;
uniform float camera_far;
uniform vec3 light_direction;
uniform vec3 light_color;
uniform float light_intensity_global;
uniform vec3 sky_color_horizon;
uniform vec3 sky_color_zenith;
uniform vec4 ambient_color_low;
uniform vec4 ambient_color_high;
uniform float fog_density;
uniform vec2 rand_offset;
uniform float ash_density;
uniform vec3 ash_color;
uniform int is_underwater;
uniform vec3 underwater_color;
uniform int is_ssao_enabled;
uniform vec3 camera_position_world;
uniform vec3 graphics_offset;

out vec4 light_out;

float shadow_tap(vec2 at, vec2 low, vec2 high, float depth)
{
    return depth - 0.002 <= texture(texture_shadow_main_light0, clamp(at, low, high)).r ? 1.0 : 0.0;
}

float sun_shadow(vec3 world, float distance)
{
#if SHADOW_QUALITY == 0
    return 1.0;
#else
    int cascade = distance < far_distances.x ? 0
                  : distance < far_distances.y ? 1
                  : distance < far_distances.z ? 2
                  : distance < far_distances.w ? 3
                                               : 4;
    if (cascade == 4)
        return 1.0;
    vec4 shadow = mat_world_to_shadow[cascade] * vec4(world, 1.0);
    vec3 p = shadow.xyz / shadow.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0 || p.z >= 1.0)
        return 1.0;
    vec2 texel = 1.0 / vec2(textureSize(texture_shadow_main_light0, 0));
    vec2 low = vec2(cascade % 2, cascade / 2) * 0.5 + texel * 0.5;
    vec2 high = low + 0.5 - texel;
    vec2 at = low - texel * 0.5 + p.xy * 0.5;
#if SHADOW_QUALITY == 1
    return shadow_tap(at, low, high, p.z);
#else
    float lit = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            lit += shadow_tap(at + vec2(x, y) * texel, low, high, p.z);
    return lit / 9.0;
#endif
#endif
}

vec3 surface_colour(vec3 world, float distance)
{
    vec4 normal_light = texture(gnormal, coord);
    vec3 normal = normalize(normal_light.xyz * 2.0 - 1.0);
    vec3 albedo = texture(gcolor, coord).rgb;
    float occlusion = 1.0;
#if ENABLE_SSAO
    if (is_ssao_enabled != 0)
        occlusion = texture(texture_ssao, coord).r;
#endif
    vec3 ambient = mix(ambient_color_low.rgb, ambient_color_high.rgb, normal.y * 0.5 + 0.5) * occlusion;
    float lambert = max(dot(normal, -light_direction), 0.0);
    vec3 sun = light_color * light_intensity_global * lambert * sun_shadow(world, distance);
    vec3 colour = mix(albedo, albedo * (sun + ambient), normal_light.a);

    float travelled = clamp(distance - camera_near, 0.0, camera_far);
    vec3 fog_colour = is_underwater != 0 ? underwater_color : sky_color_horizon;
    colour = mix(colour, fog_colour, 1.0 - exp(-fog_density * travelled));
    vec3 absolute = world + camera_position_world + graphics_offset;
    float drift = 0.8 + 0.2 * sin(dot(absolute.xz, vec2(0.011, 0.017)));
    colour = mix(colour, ash_color, (1.0 - exp(-ash_density * travelled)) * drift);
    return colour;
}

void main()
{
    float depth = texture(gdepth, coord).r;
    vec3 colour;
    if (depth >= 1.0)
    {
        vec3 ray = normalize(world_at(coord, 1.0) - camera_position);
        colour = is_underwater != 0 ? underwater_color : sky_blend(sky_color_horizon, sky_color_zenith, ray);
    }
    else
    {
        vec3 world = world_at(coord, depth);
        colour = surface_colour(world, distance(world, camera_position));
        if (is_underwater != 0)
        {
            // Seen from below the surface: what lies beyond the water surface is less tinted.
            float water = texture(texture_water_depth, coord).r;
            colour = mix(colour, underwater_color, water < depth ? 0.25 : 0.5);
        }
    }
    light_out = vec4(colour + (pixel_noise(gl_FragCoord.xy, rand_offset) - 0.5) / 512.0, 1.0);
}
