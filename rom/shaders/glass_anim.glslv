// Skinned glass: world position and normal of the posed vertex.
#include skinning.glsl

in vec3 vertex_position_in;
in vec4 vertex_color_in;
in vec3 vertex_normal_in;
in vec4 vertex_bone_weights_in;

uniform mat4 mat_world;
uniform mat4 mat_view_proj;

out vec3 world_position;
out vec3 world_normal;
out vec4 vertex_colour;
out float clip_amount;

void main()
{
    vec4 position = vec4(vertex_position_in, 1.0);
    vec4 posed = mix(skin_previous(position, vertex_bone_weights_in), skin_current(position, vertex_bone_weights_in),
                     blend_factor);
    vec4 world = mat_world * posed;
    world_position = world.xyz;
    world_normal = mat3(mat_world) * skin_normal(vertex_normal_in, vertex_bone_weights_in);
    vertex_colour = vertex_color_in;
    clip_amount = skin_clip_amount(vertex_bone_weights_in);
    gl_Position = mat_view_proj * world;
}
