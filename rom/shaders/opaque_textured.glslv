// Textured meshes: position, texture coordinates and normal; the velocity positions only with
// VELOCITY_ENABLED.
in vec3 vertex_position_in;
in vec2 vertex_coord0_in;
in vec3 vertex_normal_in;

uniform mat4 mat_view_proj;
uniform mat4 mat_view_proj_prev;
uniform mat4 mat_view_proj_next;
uniform mat4 mat_world;
uniform mat4 mat_world_prev;
uniform mat4 mat_world_next;

out vec2 uv;
out vec3 world_normal;
out vec4 clip_previous;
out vec4 clip_next;

void main()
{
    vec4 position = vec4(vertex_position_in, 1.0);
    uv = vertex_coord0_in;
    world_normal = mat3(mat_world) * vertex_normal_in;
#if VELOCITY_ENABLED
    clip_previous = mat_view_proj_prev * (mat_world_prev * position);
    clip_next = mat_view_proj_next * (mat_world_next * position);
#else
    clip_previous = vec4(0.0, 0.0, 0.0, 1.0);
    clip_next = vec4(0.0, 0.0, 0.0, 1.0);
#endif
    gl_Position = mat_view_proj * (mat_world * position);
}
