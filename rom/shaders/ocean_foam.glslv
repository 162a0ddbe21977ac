// Foam lying on the sea: the displaced surface (the wave texture read only when one was given: its
// scale is then above 0) with its uv and the three clip positions, and the projection's depth rows.
#include ocean_waves.glsl

in vec3 vertex_position_in;
in vec3 vertex_normal_in;
in vec2 vertex_uv_in;

uniform mat4 mat_view;
uniform mat4 mat_view_proj;
uniform mat4 mat_view_proj_prev;
uniform mat4 mat_view_proj_next;
uniform mat4 mat_world;

out vec3 surface_world;
out vec3 surface_normal;
out vec2 surface_uv;
out float view_depth;
out vec4 clip_previous;
out vec4 clip_next;
// The projection's depth rows (z and w of columns 2 and 3), which turn a raw depth into an eye
// distance.
flat out vec4 depth_rows;

void main()
{
    mat4 projection = mat_view_proj * inverse(mat_view);
    depth_rows = vec4(projection[2][2], projection[3][2], projection[2][3], projection[3][3]);
    vec3 world = (mat_world * vec4(vertex_position_in, 1.0)).xyz;
    surface_world = ocean_displace(world, world_to_texture_scale > 0.0 ? 1.0 : 0.0);
    surface_normal = mat3(mat_world) * vertex_normal_in;
    surface_uv = vertex_uv_in;
    view_depth = -(mat_view * vec4(surface_world, 1.0)).z;
    clip_previous = mat_view_proj_prev * vec4(surface_world, 1.0);
    clip_next = mat_view_proj_next * vec4(surface_world, 1.0);
    gl_Position = mat_view_proj * vec4(surface_world, 1.0);
}
