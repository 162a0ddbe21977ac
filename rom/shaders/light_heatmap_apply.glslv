// Screen quads of the light passes: the quad's coordinates go to the fragment stage.
in vec3 vertex_position_in;
in vec2 vertex_coord0_in;

uniform mat4 mat_view_proj;

out vec2 coord;

void main()
{
    coord = vertex_coord0_in;
    gl_Position = mat_view_proj * vec4(vertex_position_in, 1.0);
}
