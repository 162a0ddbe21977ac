// Light meshes (the light sphere or the screen mesh): placed by the world matrix.
in vec3 vertex_position_in;

uniform mat4 mat_world;
uniform mat4 mat_view_proj;

void main()
{
    gl_Position = mat_view_proj * (mat_world * vec4(vertex_position_in, 1.0));
}
