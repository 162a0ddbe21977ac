// Foam particles: each quad corner spread along its binormal, with the world position for the water
// depth test and the three clip positions.
in vec3 vertex_position_in;
in vec2 vertex_uv_in;
in vec3 vertex_binormal_in;

uniform mat4 mat_view_proj;
uniform mat4 mat_view_proj_prev;
uniform mat4 mat_view_proj_next;
uniform mat4 mat_world;

out vec3 particle_world;
out vec2 particle_uv;
out vec4 clip_previous;
out vec4 clip_next;

void main()
{
    vec3 world = (mat_world * vec4(vertex_position_in + vertex_binormal_in * 0.05, 1.0)).xyz;
    particle_world = world;
    particle_uv = vertex_uv_in;
    clip_previous = mat_view_proj_prev * vec4(world, 1.0);
    clip_next = mat_view_proj_next * vec4(world, 1.0);
    gl_Position = mat_view_proj * vec4(world, 1.0);
}
