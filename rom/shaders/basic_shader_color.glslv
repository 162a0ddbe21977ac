// Coloured triangles: position and vertex colour, placed by the world and view-projection matrices.
in vec3 vertexPosition_in;
in vec4 vertexColor_in;

uniform mat4 mat_view_proj;
uniform mat4 mat_world;

out vec4 vertex_colour;

void main()
{
    vertex_colour = vertexColor_in;
    gl_Position = mat_view_proj * mat_world * vec4(vertexPosition_in, 1.0);
}
