// Rain and snow: world position and normal, with the three clip positions.
in vec3 vertex_position_in;
in vec3 vertex_normal_in;

uniform mat4 mat_view_proj;
uniform mat4 mat_view_proj_prev;
uniform mat4 mat_view_proj_next;
uniform mat4 mat_world;

out vec3 particle_world;
out vec3 particle_normal;
out vec4 clip_previous;
out vec4 clip_next;

void main()
{
    vec4 world = mat_world * vec4(vertex_position_in, 1.0);
    particle_world = world.xyz;
    particle_normal = mat3(mat_world) * vertex_normal_in;
    clip_previous = mat_view_proj_prev * world;
    clip_next = mat_view_proj_next * world;
    gl_Position = mat_view_proj * world;
}
