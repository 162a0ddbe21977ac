// Skinning: a vertex follows the first four bones of the palette by its four weights. The drawn pose
// blends from the previous palette to the current one by blend_factor. A vertex that the clip bone
// holds above the clip weight is cut away (clip_amount 1; the fragment stage discards it).
uniform mat4 bone_matrices[64];
uniform mat4 bone_matrices_prev[64];
uniform float blend_factor;
uniform int bone_clip_index;
uniform float bone_clip_weight;

vec4 skin_current(vec4 position, vec4 weights)
{
    vec4 skinned = vec4(0.0);
    for (int i = 0; i < 4; ++i)
        skinned += weights[i] * (bone_matrices[i] * position);
    return vec4(skinned.xyz, 1.0);
}

vec4 skin_previous(vec4 position, vec4 weights)
{
    vec4 skinned = vec4(0.0);
    for (int i = 0; i < 4; ++i)
        skinned += weights[i] * (bone_matrices_prev[i] * position);
    return vec4(skinned.xyz, 1.0);
}

vec3 skin_normal(vec3 normal, vec4 weights)
{
    vec3 skinned = vec3(0.0);
    for (int i = 0; i < 4; ++i)
        skinned += weights[i] * (mat3(bone_matrices[i]) * normal);
    return skinned;
}

float skin_clip_amount(vec4 weights)
{
    if (bone_clip_index < 0 || bone_clip_index > 3)
        return 0.0;
    return weights[bone_clip_index] > bone_clip_weight ? 1.0 : 0.0;
}
