// A soft disc around a light: hidden whole when the surface the g-buffer holds at the light's screen
// point is nearer the eye than the light, or, seen from above the water, when the light is below the
// water surface there; dimmed by the fog over the light's distance and tinted under water.
in vec2 uv;

uniform mat4 mat_view;
uniform mat4 mat_proj;
uniform mat4 mat_view_proj_inverse;
uniform sampler2D texture_depth;
uniform sampler2D texture_water_depth;
uniform vec3 color;
uniform vec3 flare_world_position;
uniform vec3 camera_position;
uniform float fog_density;
uniform int is_underwater;

out vec4 colour_out;

void main()
{
    vec4 clip = mat_proj * (mat_view * vec4(flare_world_position, 1.0));
    if (clip.w <= 0.0)
        discard;
    vec3 point = clip.xyz / clip.w * 0.5 + 0.5;
    float surface_depth = texture(texture_depth, point.xy).r;
    vec4 surface = mat_view_proj_inverse * vec4(point.xy * 2.0 - 1.0, surface_depth * 2.0 - 1.0, 1.0);
    float light_distance = distance(camera_position, flare_world_position);
    if (surface_depth < 1.0 && distance(camera_position, surface.xyz / surface.w) < light_distance - 0.05)
        discard;
    if (is_underwater == 0 && texture(texture_water_depth, point.xy).r < point.z)
        discard;
    vec2 centred = uv * 2.0 - 1.0;
    float disc = max(1.0 - dot(centred, centred), 0.0);
    vec3 c = color * (disc * disc * exp(-fog_density * light_distance));
    if (is_underwater != 0)
        c *= vec3(0.4, 0.7, 0.8);
    colour_out = vec4(c, 1.0);
}
