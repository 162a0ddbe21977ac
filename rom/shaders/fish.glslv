// Fish: the body sways sideways, more toward the tail (the back, -z), by the time phase and the
// fish's own phase offset, scaled by the animation scale.
in vec3 vertex_position_in;
in vec4 vertex_color_in;
in vec3 vertex_normal_in;

uniform mat4 mat_view_proj;
uniform mat4 mat_view_proj_prev;
uniform mat4 mat_view_proj_next;
uniform mat4 mat_world;
uniform mat4 mat_world_prev;
uniform mat4 mat_world_next;
uniform float animation_scale;
uniform float time_phase;
uniform float time_phase_offset;

out vec3 world_normal;
out vec4 vertex_colour;
out vec4 clip_previous;
out vec4 clip_next;

void main()
{
    float tail = max(-vertex_position_in.z, 0.0);
    float sway = sin(time_phase + time_phase_offset + vertex_position_in.z * 3.0) * 0.15 * tail * animation_scale;
    vec4 position = vec4(vertex_position_in + vec3(sway, 0.0, 0.0), 1.0);
    vec4 world = mat_world * position;
    world_normal = mat3(mat_world) * vertex_normal_in;
    vertex_colour = vertex_color_in;
    clip_previous = mat_view_proj_prev * (mat_world_prev * position);
    clip_next = mat_view_proj_next * (mat_world_next * position);
    gl_Position = mat_view_proj * world;
}
