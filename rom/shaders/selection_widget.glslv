// Editor widgets: world position and normal.
in vec3 vertex_position_in;
in vec3 vertex_normal_in;

uniform mat4 mat_view_proj;
uniform mat4 mat_world;

out vec3 world_position;
out vec3 world_normal;

void main()
{
    vec4 world = mat_world * vec4(vertex_position_in, 1.0);
    world_position = world.xyz;
    world_normal = mat3(mat_world) * vertex_normal_in;
    gl_Position = mat_view_proj * world;
}
