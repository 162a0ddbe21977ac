// A heat source's sphere in the heat map's view: the world place of each vertex goes along.
in vec3 vertex_position_in;

uniform mat4 mat_world;
uniform mat4 mat_view_proj;

out vec3 world_position;

void main()
{
    vec4 world = mat_world * vec4(vertex_position_in, 1.0);
    world_position = world.xyz;
    gl_Position = mat_view_proj * world;
}
