// Glowing textured meshes: the texture coordinate, the vertex colour and the distance to the camera.
in vec3 vertex_position_in;
in vec4 vertex_color_in;
in vec2 vertex_coord0_in;

uniform vec3 camera_position;
uniform mat4 mat_world;
uniform mat4 mat_view_proj;

out vec2 coord;
out vec4 vertex_colour;
out float camera_distance;

void main()
{
    vec4 world = mat_world * vec4(vertex_position_in, 1.0);
    coord = vertex_coord0_in;
    vertex_colour = vertex_color_in;
    camera_distance = length(world.xyz - camera_position);
    gl_Position = mat_view_proj * world;
}
