// The light a spot scatters toward the eye: the view ray through this fragment of the cone is marched
// in "num_sample_steps" steps from the cone's near face (from the eye when it is inside the cone) to
// the nearer of the surface behind it (from the depth chain) and twice the range, the start jittered per pixel. Each step inside the
// cone adds the light's colour through the profile and the range falloff, times the fog density,
// unless the shadow map hides the light there; steps below the water surface take its colour.
in vec3 world_position;
flat in mat4 clip_to_world;

uniform mat4 mat_view_proj;
uniform mat4 mat_world_to_shadow;
uniform mat4 mat_world_to_water_camera;
uniform sampler2D texture_depth;
uniform sampler2D texture_ies;
uniform sampler2D texture_shadow;
uniform sampler2D texture_water_depth;
uniform vec4 light_pos_range;
uniform vec3 light_direction;
uniform float light_fov;
uniform vec3 light_color;
uniform vec3 camera_position;
uniform vec3 camera_direction;
uniform float fog_density;
uniform vec2 rand_offset;
uniform int is_camera_inside_volume;
uniform int num_sample_steps;
uniform vec3 underwater_color;

out vec4 light_out;

vec3 step_light(vec3 p)
{
    vec4 clip = mat_world_to_shadow * vec4(p, 1.0);
    if (clip.w <= 0.0)
        return vec3(0.0);
    vec3 at = clip.xyz / clip.w;
    float across = length(at.xy);
    vec3 to_point = p - light_pos_range.xyz;
    float d = length(to_point);
    float cone = dot(to_point / max(d, 1e-4), normalize(light_direction)) >= cos(light_fov * 0.5) ? 1.0 : 0.0;
    if (across >= 1.0 || cone == 0.0)
        return vec3(0.0);
    at = at * 0.5 + 0.5;
    float lit = at.z - 0.002 <= texture(texture_shadow, at.xy).r ? 1.0 : 0.0;
    float x = clamp(1.0 - d * d / (light_pos_range.w * light_pos_range.w), 0.0, 1.0);
    vec3 light = light_color * texture(texture_ies, at.xy).rgb * (x * x * lit * (1.0 - smoothstep(0.85, 1.0, across)));
    vec4 water_clip = mat_world_to_water_camera * vec4(p, 1.0);
    vec3 water_at = water_clip.xyz / max(water_clip.w, 1e-6) * 0.5 + 0.5;
    if (water_at.z > texture(texture_water_depth, water_at.xy).r)
        light *= underwater_color;
    return light;
}

void main()
{
    // The depth chain keeps only the raw depth (one channel), read where this fragment projects (the
    // volume target may be smaller than the chain); the surface there, back in the world, gives the
    // eye depth along the view axis.
    vec4 clip = mat_view_proj * vec4(world_position, 1.0);
    vec2 ndc = clip.xy / clip.w;
    float raw = texture(texture_depth, ndc * 0.5 + 0.5).r;
    vec4 behind = clip_to_world * vec4(ndc, raw * 2.0 - 1.0, 1.0);
    vec3 ray = normalize(world_position - camera_position);
    float eye_depth = dot(behind.xyz / behind.w - camera_position, camera_direction);
    float surface = raw > 0.0 ? eye_depth / max(dot(ray, camera_direction), 1e-3) : 1e6;
    float start = is_camera_inside_volume != 0 ? 0.0 : distance(world_position, camera_position);
    float finish = min(surface, start + 2.0 * light_pos_range.w);
    int steps = clamp(num_sample_steps, 1, 128);
    float step_length = max(finish - start, 0.0) / float(steps);
    float jitter = fract(sin(dot(gl_FragCoord.xy + rand_offset * 61.0, vec2(12.9898, 78.233))) * 43758.547);
    vec3 sum = vec3(0.0);
    for (int i = 0; i < steps; ++i)
        sum += step_light(camera_position + ray * (start + (float(i) + jitter) * step_length));
    light_out = vec4(sum * fog_density * step_length, 1.0);
}
