// The spot's cone mesh: placed by the world matrix; the world position goes on for the ray march,
// with the inverse view-projection that turns the depth chain's raw depth back into a point.
in vec3 vertex_position_in;

uniform mat4 mat_world;
uniform mat4 mat_view_proj;

out vec3 world_position;
flat out mat4 clip_to_world;

void main()
{
    vec4 world = mat_world * vec4(vertex_position_in, 1.0);
    world_position = world.xyz;
    clip_to_world = inverse(mat_view_proj);
    gl_Position = mat_view_proj * world;
}
