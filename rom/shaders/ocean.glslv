// The sea surface: displaced by the waves, with its pixel position on the colour target and its
// distance along the view for the fragment.
#include ocean_waves.glsl

in vec3 vertex_position_in;
in vec3 vertex_normal_in;

uniform mat4 mat_view;
uniform mat4 mat_proj_to_pixel;
uniform mat4 mat_view_proj;
uniform mat4 mat_world;
uniform int is_scale_height;

out vec3 surface_world;
out vec3 surface_normal;
out vec4 surface_pixel;
out float view_depth;

void main()
{
    vec3 world = (mat_world * vec4(vertex_position_in, 1.0)).xyz;
    surface_world = ocean_displace(world, float(is_scale_height));
    surface_normal = normalize(mat3(mat_world) * vertex_normal_in);
    vec4 view = mat_view * vec4(surface_world, 1.0);
    view_depth = -view.z;
    surface_pixel = mat_proj_to_pixel * view;
    gl_Position = mat_view_proj * vec4(surface_world, 1.0);
}
