// Instanced foliage: each instance is a position (xyz) and a uniform scale (w) from the block, shifted
// by the batch's world offset. With WIND_ANIMATION the crown bends along the wind, the blend of two
// wind directions, by a height-weighted sway whose phase differs per instance.
in vec3 vertex_position_in;
in vec4 vertex_color_in;
in vec3 vertex_normal_in;

uniform mat4 mat_view_proj;
uniform mat4 mat_view_proj_prev;
uniform mat4 mat_view_proj_next;
uniform vec4 instance_offset_world;
#if WIND_ANIMATION
uniform float time_phase;
uniform float wind_intensity;
uniform vec2 wind_normal_a;
uniform vec2 wind_normal_b;
uniform float wind_blend_factor;
#endif

layout(std140) uniform instance_data
{
    vec4 instances[1000];
};

out vec3 world_normal;
out vec4 vertex_colour;
out vec4 clip_previous;
out vec4 clip_next;

void main()
{
    vec4 instance = instances[gl_InstanceID];
    vec3 local = vertex_position_in * instance.w;
#if WIND_ANIMATION
    vec2 wind = mix(wind_normal_a, wind_normal_b, wind_blend_factor);
    float phase = time_phase + dot(instance.xz, vec2(0.13, 0.07));
    float bend = wind_intensity * max(local.y, 0.0) * 0.02 * (0.75 + 0.25 * sin(phase));
    local.xz += wind * bend;
#endif
    vec4 world = vec4(local + instance.xyz + instance_offset_world.xyz, 1.0);
    world_normal = vertex_normal_in;
    vertex_colour = vertex_color_in;
    clip_previous = mat_view_proj_prev * world;
    clip_next = mat_view_proj_next * world;
    gl_Position = mat_view_proj * world;
}
