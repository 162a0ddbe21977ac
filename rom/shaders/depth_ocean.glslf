// The sea's height map: the surface height and its distance to the camera as colours.
in vec3 surface_world;

uniform vec3 camera_position;

out vec4 gnormal_light_factor_out;
out vec4 gcolor_out;

void main()
{
    vec3 dx = dFdx(surface_world);
    vec3 dy = dFdy(surface_world);
#ifdef CHEAP_VARIANT
    vec3 normal = vec3(0.0, 1.0, 0.0);
#else
    vec3 n = cross(dy, dx);
    vec3 normal = dot(n, n) > 0.0 ? normalize(n) : vec3(0.0, 1.0, 0.0);
#endif
    gnormal_light_factor_out = vec4(normal * 0.5 + 0.5, 1.0);
    gcolor_out = vec4(surface_world.y, distance(surface_world, camera_position), 0.0, 1.0);
}
