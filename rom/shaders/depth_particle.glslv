// Depth of particle quads: position, normal and texture coordinates of the 36-byte particle vertex.
in vec3 vertex_position_in;
in vec3 vertex_normal_in;
in vec2 vertex_coord_in;

uniform mat4 mat_view_proj;
uniform mat4 mat_world;

out vec2 coord;
out float facing;

void main()
{
    coord = vertex_coord_in;
    facing = abs(vertex_normal_in.y);
    gl_Position = mat_view_proj * mat_world * vec4(vertex_position_in, 1.0);
}
