// Meshes whose vertices carry their own motion: the previous position is the vertex moved back by its
// velocity (metres per frame). Without velocity output the attribute is not pointed and reads zero.
in vec3 vertex_position_in;
in vec4 vertex_color_in;
in vec3 vertex_normal_in;
in vec3 vertex_velocity_in;

uniform mat4 mat_view_proj;
uniform mat4 mat_view_proj_prev;
uniform mat4 mat_view_proj_next;
uniform mat4 mat_world;
uniform mat4 mat_world_prev;
uniform mat4 mat_world_next;

out vec3 world_normal;
out vec4 vertex_colour;
out vec4 clip_previous;
out vec4 clip_next;

void main()
{
    vec4 position = vec4(vertex_position_in, 1.0);
    world_normal = mat3(mat_world) * vertex_normal_in;
    vertex_colour = vertex_color_in;
    clip_previous = mat_view_proj_prev * (mat_world_prev * vec4(vertex_position_in - vertex_velocity_in, 1.0));
    clip_next = mat_view_proj_next * (mat_world_next * position);
    gl_Position = mat_view_proj * (mat_world * position);
}
