// Skinned glass over the lit image: its tint with the sky reflected (down to up colour by the
// reflected ray's height), more opaque at grazing angles; fog toward the lower sky colour over
// distance; behind the water surface seen from above, or anywhere under water, dimmed by the water
// it is seen through.
in vec3 world_position;
in vec3 world_normal;
in vec4 vertex_colour;
in float clip_amount;

uniform vec3 camera_position;
uniform vec4 override_color;
uniform vec3 sky_color_up;
uniform vec3 sky_color_down;
uniform float fog_density;
uniform vec2 rand_offset;
uniform vec2 screen_size;
uniform sampler2D texture_water_depth;
uniform int is_underwater;
uniform mat4 mat_view_proj_inverse;

out vec4 fragment_colour;

void main()
{
    if (clip_amount > 0.5)
        discard;
    vec3 to_eye = camera_position - world_position;
    float distance = length(to_eye);
    vec3 view = to_eye / max(distance, 1e-4);
    vec3 normal = normalize(world_normal);
    vec3 reflected = reflect(-view, normal);
    vec3 sky = mix(sky_color_down, sky_color_up, clamp(reflected.y * 0.5 + 0.5, 0.0, 1.0));
    float fresnel = pow(1.0 - abs(dot(view, normal)), 3.0);
    vec3 tint = override_color.rgb * vertex_colour.rgb;
    vec3 colour = mix(tint, sky, 0.25 + 0.6 * fresnel);
    float alpha = clamp(override_color.a * (0.35 + 0.55 * fresnel), 0.0, 1.0);

    vec2 screen = gl_FragCoord.xy / max(screen_size, vec2(1.0));
    float water = texture(texture_water_depth, screen).r;
    vec4 surface = mat_view_proj_inverse * vec4(screen * 2.0 - 1.0, water * 2.0 - 1.0, 1.0);
    float through_water = water < gl_FragCoord.z ? length(world_position - surface.xyz / surface.w) : 0.0;
    if (is_underwater != 0)
        through_water = distance;
    colour *= exp(-0.08 * through_water);

    colour = mix(colour, sky_color_down, 1.0 - exp(-fog_density * distance));
    float noise = fract(sin(dot(gl_FragCoord.xy + rand_offset * 64.0, vec2(12.9898, 78.233))) * 43758.547);
    fragment_colour = vec4(colour + (noise - 0.5) / 512.0, alpha);
}
