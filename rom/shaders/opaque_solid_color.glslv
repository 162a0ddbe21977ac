// Editor overlays: world position and vertex colour.
in vec3 vertex_position_in;
in vec4 vertex_color_in;

uniform mat4 mat_view_proj;
uniform mat4 mat_world;

out vec3 world_position;
out vec4 vertex_colour;

void main()
{
    vec4 world = mat_world * vec4(vertex_position_in, 1.0);
    world_position = world.xyz;
    vertex_colour = vertex_color_in;
    gl_Position = mat_view_proj * world;
}
