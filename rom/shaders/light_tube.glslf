// A tube light added to the lit image: toward the closest point of its segment, Lambert and a smooth
// falloff to its range, and a soft highlight toward the camera.
#include light_common.glsl

uniform sampler2D gdepth;
uniform sampler2D gcolor;
uniform sampler2D gnormal;
uniform vec3 light_color;
uniform vec3 light_point0;
uniform vec3 light_point1;
uniform float light_range;
uniform vec3 camera_position;

out vec4 light_out;

void main()
{
    vec2 screen = gl_FragCoord.xy / vec2(textureSize(gdepth, 0));
    float depth = texture(gdepth, screen).r;
    if (depth >= 1.0)
    {
        light_out = vec4(0.0);
        return;
    }
    vec3 world = world_at(screen, depth);
    vec3 axis = light_point1 - light_point0;
    float t = clamp(dot(world - light_point0, axis) / max(dot(axis, axis), 1e-8), 0.0, 1.0);
    vec3 to_light = light_point0 + axis * t - world;
    float d = length(to_light);
    vec3 towards = to_light / max(d, 1e-4);
    vec4 normal_light = texture(gnormal, screen);
    vec3 normal = normalize(normal_light.xyz * 2.0 - 1.0);
    float lambert = max(dot(normal, towards), 0.0);
    vec3 view = normalize(camera_position - world);
    float highlight = pow(max(dot(reflect(-towards, normal), view), 0.0), 16.0) * 0.25;
    vec3 albedo = texture(gcolor, screen).rgb;
    float falloff = range_falloff(d, light_range) * normal_light.a;
    light_out = vec4(light_color * (albedo * lambert + highlight) * falloff, 1.0);
}
