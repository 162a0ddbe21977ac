// The sea seen from above: the displaced surface's depth, with its world position for the colours.

in vec3 vertex_position_in;

uniform mat4 mat_view_proj;
uniform mat4 mat_world;
uniform int is_scale_height;

out vec3 surface_world;

void main()
{
    vec3 world = (mat_world * vec4(vertex_position_in, 1.0)).xyz;
    surface_world = ocean_displace(world, float(is_scale_height));
    gl_Position = mat_view_proj * vec4(surface_world, 1.0);
}
