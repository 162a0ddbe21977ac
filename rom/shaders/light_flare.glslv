// A flare quad placed by its world matrix, through the camera's view and projection.
in vec3 vertex_position_in;
in vec2 vertex_coord0_in;

uniform mat4 mat_world;
uniform mat4 mat_view;
uniform mat4 mat_proj;

out vec2 uv;

void main()
{
    uv = vertex_coord0_in;
    gl_Position = mat_proj * (mat_view * (mat_world * vec4(vertex_position_in, 1.0)));
}
