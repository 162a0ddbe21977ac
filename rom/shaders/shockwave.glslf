// A shockwave's shell: a pale glow brightest where the sphere is seen edge-on, times the intensity.
in vec3 world_position;
in vec3 world_normal;
in vec3 view_normal;

uniform vec3 camera_position;
uniform float intensity;

out vec4 fragment_colour;

void main()
{
    vec3 view = normalize(camera_position - world_position);
    float facing = abs(dot(view, normalize(world_normal)));
    float rim = pow(1.0 - facing, 3.0);
    float lift = 0.85 + 0.15 * clamp(normalize(view_normal).y, -1.0, 1.0);
    fragment_colour = vec4(vec3(0.9, 0.95, 1.0) * rim * lift * intensity, 1.0);
}
