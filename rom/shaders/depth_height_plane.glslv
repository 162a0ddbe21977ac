// Depth of a hull cut at a height: the world position goes to the fragment.
in vec3 vertexPosition_in;

uniform mat4 mat_view_proj;
uniform mat4 mat_world;

out vec3 world_position;

void main()
{
    vec4 world = mat_world * vec4(vertexPosition_in, 1.0);
    world_position = world.xyz;
    gl_Position = mat_view_proj * world;
}
