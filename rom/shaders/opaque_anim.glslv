// Skinned meshes: position and normal skinned, the velocity positions from the previous palette under
// the previous transform and the current palette under the next one.
#include skinning.glsl

in vec3 vertex_position_in;
in vec4 vertex_color_in;
in vec3 vertex_normal_in;
in vec4 vertex_bone_weights_in;

uniform mat4 mat_view_proj;
uniform mat4 mat_view_proj_prev;
uniform mat4 mat_view_proj_next;
uniform mat4 mat_world;
uniform mat4 mat_world_prev;
uniform mat4 mat_world_next;

out vec3 world_normal;
out vec4 vertex_colour;
out vec4 clip_previous;
out vec4 clip_next;
out float clip_amount;

void main()
{
    vec4 position = vec4(vertex_position_in, 1.0);
    vec4 current = skin_current(position, vertex_bone_weights_in);
    vec4 previous = skin_previous(position, vertex_bone_weights_in);
    vec4 posed = mix(previous, current, blend_factor);
    world_normal = mat3(mat_world) * skin_normal(vertex_normal_in, vertex_bone_weights_in);
    vertex_colour = vertex_color_in;
    clip_amount = skin_clip_amount(vertex_bone_weights_in);
    clip_previous = mat_view_proj_prev * (mat_world_prev * previous);
    clip_next = mat_view_proj_next * (mat_world_next * current);
    gl_Position = mat_view_proj * (mat_world * posed);
}
