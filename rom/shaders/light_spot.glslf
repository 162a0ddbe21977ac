// A spot light added to the lit image. A surface point is inside the cone when it projects inside
// the circle of the light's shadow camera (its world-to-shadow matrix); there the surface colour times
// the light colour, Lambert toward the light, the smooth falloff to the range (w of
// "light_pos_range"), a soft cone edge and the profile texture across the cone, unless the shadow map
// holds something nearer the light. Fog between the eye and the surface dims it; surfaces behind the
// water surface, or everything under water, take the water's colour.
#include light_common.glsl

uniform mat4 mat_world_to_shadow;
uniform sampler2D gcolor;
uniform sampler2D gnormal;
uniform sampler2D gdepth;
uniform sampler2D texture_shadow;
uniform sampler2D texture_ies;
uniform sampler2D water_depth;
uniform vec4 light_pos_range;
uniform vec3 light_color;
uniform int is_underwater;
uniform vec3 underwater_color;
uniform float fog_density;
uniform vec3 camera_position;

out vec4 light_out;

// 1 lit, 0 in shadow, from a 3 x 3 comparison around the point.
float shadow_lit(vec3 at)
{
    vec2 texel = 1.0 / vec2(textureSize(texture_shadow, 0));
    float lit = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            lit += at.z - 0.002 <= texture(texture_shadow, at.xy + vec2(x, y) * texel).r ? 1.0 : 0.0;
    return lit / 9.0;
}

void main()
{
    vec2 screen = gl_FragCoord.xy / vec2(textureSize(gdepth, 0));
    float depth = texture(gdepth, screen).r;
    if (depth >= 1.0)
    {
        light_out = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    vec3 world = world_at(screen, depth);
    vec4 shadow_clip = mat_world_to_shadow * vec4(world, 1.0);
    vec3 shadow_ndc = shadow_clip.xyz / max(shadow_clip.w, 1e-6);
    float across = length(shadow_ndc.xy);
    vec3 colour = vec3(0.0);
    if (shadow_clip.w > 0.0 && across < 1.0)
    {
        vec3 at = shadow_ndc * 0.5 + 0.5;
        vec3 to_light = light_pos_range.xyz - world;
        float d = length(to_light);
        vec4 normal_light = texture(gnormal, screen);
        vec3 normal = normalize(normal_light.xyz * 2.0 - 1.0);
        float lambert = max(dot(normal, to_light / max(d, 1e-4)), 0.0);
        float edge = 1.0 - smoothstep(0.85, 1.0, across);
        vec3 profile = texture(texture_ies, at.xy).rgb;
        colour = texture(gcolor, screen).rgb * light_color * profile *
                 (lambert * range_falloff(d, light_pos_range.w) * edge * shadow_lit(at) * normal_light.a);
    }
    colour *= exp(-fog_density * distance(camera_position, world));
    float water = texture(water_depth, screen).r;
    if (is_underwater != 0 || water < depth)
        colour *= underwater_color;
    light_out = vec4(colour, 1.0);
}
