// Smoke: position and normal through the world matrix.
in vec3 vertex_position_in;
in vec3 vertex_normal_in;

uniform mat4 mat_view_proj;
uniform mat4 mat_world;

out vec3 particle_normal;

void main()
{
    particle_normal = mat3(mat_world) * vertex_normal_in;
    gl_Position = mat_view_proj * (mat_world * vec4(vertex_position_in, 1.0));
}
