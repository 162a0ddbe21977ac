// The star field: each star a tiny quad whose colour carries a random byte (red) and its brightness
// (green).
in vec3 vertex_position_in;
in vec4 vertex_color_in;

uniform mat4 mat_world;
uniform mat4 mat_view_proj;

out vec4 vertex_colour;

void main()
{
    vertex_colour = vertex_color_in;
    gl_Position = mat_view_proj * (mat_world * vec4(vertex_position_in, 1.0));
}
