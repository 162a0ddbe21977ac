// A point light's halo alone: the light scattered toward the eye along the view ray up to the surface
// of the reduced depth chain (its level mip_level), by the air's or, under water or behind the water
// surface, the water's fog density, scaled by the halo factor; faded when the light is behind the
// camera. Surfaces right at the halo's foot brighten it a little by their colour.
#include light_common.glsl

uniform int mip_level;
uniform sampler2D gnormal;
uniform sampler2D gcolor;
uniform sampler2D water_depth;
uniform sampler2D texture_depth;
uniform vec4 light_pos_range;
uniform vec3 light_color;
uniform vec3 camera_position;
uniform vec3 camera_direction;
uniform float fog_density;
uniform float fog_density_water;
uniform float halo_factor;
uniform int is_render_halo;
uniform int is_underwater;

out vec4 light_out;

void main()
{
    vec2 screen = gl_FragCoord.xy / vec2(textureSize(gnormal, 0));
    float depth = textureLod(texture_depth, screen, float(mip_level)).r;
    vec3 world = world_at(screen, depth);
    vec3 to_surface = world - camera_position;
    float length_to_surface = length(to_surface);
    vec3 ray = to_surface / max(length_to_surface, 1e-4);
    float range = light_pos_range.w;
    float water = texture(water_depth, screen).r;
    float density = is_underwater != 0 || water < depth ? fog_density_water : fog_density;
    float halo = in_scattering(camera_position, ray, length_to_surface, light_pos_range.xyz, range);
    float ahead = dot(normalize(light_pos_range.xyz - camera_position), camera_direction);
    halo *= density * 40.0 * halo_factor * smoothstep(-0.3, 0.1, ahead) * float(is_render_halo != 0);
    vec3 normal = normalize(texture(gnormal, screen).xyz * 2.0 - 1.0);
    float foot = range_falloff(distance(world, light_pos_range.xyz), range) * max(normal.y, 0.0);
    vec3 colour = light_color * halo * (1.0 + 0.2 * foot * texture(gcolor, screen).rgb);
    light_out = vec4(colour, 1.0);
}
