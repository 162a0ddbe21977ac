// The sea's colour: the scene behind the surface seen through the water (deeper is darker), the
// sky's colours by the angle of view (with ENABLE_REFLECTION also the mirrored scene), a sun glint,
// ash and fog with distance; under water, the underwater colour.
in vec3 surface_world;
in vec3 surface_normal;
in vec4 surface_pixel;
in float view_depth;

uniform vec3 sky_color_horizon;
uniform vec3 sky_color_zenith;
uniform vec3 underwater_color;
uniform sampler2D texture_color;
uniform sampler2D texture_depth;
uniform mat4 mat_proj_to_pixel;
uniform vec2 screen_size;
uniform float fog_density;
uniform float ash_density;
uniform vec3 ash_color;
uniform vec2 rand_offset;
uniform int is_underwater;
uniform vec3 camera_position;
uniform vec3 light_direction;
uniform float light_intensity_global;
uniform vec3 light_color;

out vec4 colour_out;

void main()
{
    vec2 uv = surface_pixel.xy / surface_pixel.w / screen_size;
    vec3 behind = texture(texture_color, uv).rgb;
    // The depth chain keeps only the raw depth (one channel): its eye distance through the projection,
    // whose depth row the pixel matrix keeps as it is.
    float scene_ndc = texture(texture_depth, uv).r * 2.0 - 1.0;
    float scene_depth = mat_proj_to_pixel[3][2] / (scene_ndc + mat_proj_to_pixel[2][2]);
    float water_depth = max(scene_depth - view_depth, 0.0);
    // Deep water scatters blue: its own colour lit by the brightness of the light under water, with
    // a little of the horizon's sky.
    float light_under = dot(underwater_color, vec3(0.2126, 0.7152, 0.0722));
    vec3 deep = vec3(0.0, 0.058, 0.31) * light_under + sky_color_horizon * 0.06;
    vec3 through = mix(behind, deep, 1.0 - exp(-water_depth * 0.25));

    vec3 to_eye = camera_position - surface_world;
    to_eye = dot(to_eye, to_eye) > 0.0 ? normalize(to_eye) : vec3(0.0, 1.0, 0.0);
    vec3 n = normalize(surface_normal);
    float fresnel = pow(1.0 - clamp(dot(n, to_eye), 0.0, 1.0), 5.0);
    vec3 r = reflect(-to_eye, n);
    vec3 sky = mix(sky_color_horizon, sky_color_zenith, clamp(r.y, 0.0, 1.0));
#if ENABLE_REFLECTION
    vec2 mirrored = vec2(uv.x, 1.0 - uv.y) + n.xz * 0.02;
    sky = mix(sky, texture(texture_color, mirrored).rgb, 0.5);
#endif
    float glint = pow(max(dot(r, -light_direction), 0.0), 200.0);
    vec3 lit = mix(through, sky, fresnel) * light_intensity_global + light_color * glint;

    float fog = 1.0 - exp(-view_depth * fog_density);
    lit = mix(lit, sky_color_horizon, fog);
    lit = mix(lit, ash_color, 1.0 - exp(-view_depth * ash_density));
    if (is_underwater != 0)
    {
        lit = mix(lit, underwater_color, 0.6);
    }
    // Less than half a step of 8-bit colour of noise hides banding.
    float noise = fract(sin(dot(gl_FragCoord.xy + rand_offset * 64.0, vec2(12.9898, 78.233))) * 43758.547);
    colour_out = vec4(lit + (noise - 0.5) / 510.0, 1.0);
}
