// The opaque family's vertices: world position and normal, the vertex colour and the positions under
// the previous and the next transforms for the velocity.
in vec3 vertex_position_in;
in vec4 vertex_color_in;
in vec3 vertex_normal_in;

uniform mat4 mat_view_proj;
uniform mat4 mat_view_proj_prev;
uniform mat4 mat_view_proj_next;
uniform mat4 mat_world;
uniform mat4 mat_world_prev;
uniform mat4 mat_world_next;

out vec3 world_position;
out vec3 world_normal;
out vec4 vertex_colour;
out vec4 clip_previous;
out vec4 clip_next;

void main()
{
    vec4 position = vec4(vertex_position_in, 1.0);
    vec4 world = mat_world * position;
    world_position = world.xyz;
    world_normal = mat3(mat_world) * vertex_normal_in;
    vertex_colour = vertex_color_in;
    clip_previous = mat_view_proj_prev * (mat_world_prev * position);
    clip_next = mat_view_proj_next * (mat_world_next * position);
    gl_Position = mat_view_proj * world;
}
