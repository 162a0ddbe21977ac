// Skinned glows: the posed vertex, and its place on the screen of the original (next) view for the
// edge fade.
#include skinning.glsl

in vec3 vertex_position_in;
in vec4 vertex_color_in;
in vec4 vertex_bone_weights_in;

uniform mat4 mat_vp_orig;
uniform mat4 mat_view_proj;
uniform mat4 mat_world;

out vec4 vertex_colour;
out vec4 clip_original;
out float clip_amount;

void main()
{
    vec4 position = vec4(vertex_position_in, 1.0);
    vec4 posed = mix(skin_previous(position, vertex_bone_weights_in), skin_current(position, vertex_bone_weights_in),
                     blend_factor);
    vec4 world = mat_world * posed;
    vertex_colour = vertex_color_in;
    clip_amount = skin_clip_amount(vertex_bone_weights_in);
    clip_original = mat_vp_orig * world;
    gl_Position = mat_view_proj * world;
}
