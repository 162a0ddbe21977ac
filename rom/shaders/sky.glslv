// The sky dome: its normal's height goes to the fragment with the three clip positions.
in vec3 vertex_position_in;
in vec3 vertex_normal_in;

uniform mat4 mat_view_proj;
uniform mat4 mat_view_proj_prev;
uniform mat4 mat_view_proj_next;
uniform mat4 mat_world;
uniform mat4 mat_world_prev;
uniform mat4 mat_world_next;

out float height;
out vec4 clip_previous;
out vec4 clip_next;

void main()
{
    vec4 position = vec4(vertex_position_in, 1.0);
    height = vertex_normal_in.y * 0.5 + 0.5;
    clip_previous = mat_view_proj_prev * (mat_world_prev * position);
    clip_next = mat_view_proj_next * (mat_world_next * position);
    gl_Position = mat_view_proj * (mat_world * position);
}
