// What the light passes share: the world position of a screen point at a depth (through the inverse
// of the frame's view-projection), the sky's gradient and a per-pixel noise value.
uniform mat4 mat_view_proj_inverse;

vec3 world_at(vec2 screen, float depth)
{
    vec4 world = mat_view_proj_inverse * vec4(screen * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);
    return world.xyz / world.w;
}

// From the horizon colour at a level ray to the zenith colour straight up; rays below stay at the
// horizon colour.
vec3 sky_blend(vec3 horizon, vec3 zenith, vec3 ray)
{
    return mix(horizon, zenith, clamp(ray.y, 0.0, 1.0));
}

float pixel_noise(vec2 pixel, vec2 offset)
{
    return fract(sin(dot(pixel + offset * 64.0, vec2(12.9898, 78.233))) * 43758.547);
}

// Smooth falloff to the range: 1 at the light, 0 at and beyond the range.
float range_falloff(float distance, float range)
{
    float x = clamp(1.0 - (distance * distance) / (range * range), 0.0, 1.0);
    return x * x;
}

// Light scattered toward the eye along the ray from `eye` over `length` metres by a point light of
// that range: the ray's closest approach weighted by a bell of the range.
float in_scattering(vec3 eye, vec3 ray, float length, vec3 light, float range)
{
    float t = clamp(dot(light - eye, ray), 0.0, length);
    float closest = distance(eye + ray * t, light);
    float inside = clamp(length - max(dot(light - eye, ray) - range, 0.0), 0.0, 2.0 * range);
    return exp(-3.0 * closest * closest / (range * range)) * inside / range;
}
