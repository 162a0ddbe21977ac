// Lava meshes in the heat map's view: vertex colour and normal go along.
in vec3 vertex_position_in;
in vec4 vertex_color_in;
in vec3 vertex_normal_in;

uniform mat4 mat_world;
uniform mat4 mat_view_proj;

out vec4 vertex_colour;
out vec3 world_normal;

void main()
{
    vertex_colour = vertex_color_in;
    world_normal = mat3(mat_world) * vertex_normal_in;
    gl_Position = mat_view_proj * (mat_world * vec4(vertex_position_in, 1.0));
}
