// Depth of skinned meshes: the position blended over the first four bone matrices by its weights
// (the cheap variant takes the heaviest bone's matrix alone).
in vec3 vertex_position_in;
in vec4 vertex_bone_weights_in;

uniform mat4 mat_view_proj;
uniform mat4 mat_world;
uniform mat4 bone_matrices[64];

void main()
{
    vec4 position = vec4(vertex_position_in, 1.0);
#ifdef CHEAP_VARIANT
    vec4 w = vertex_bone_weights_in;
    int bone = w.x >= max(w.y, max(w.z, w.w)) ? 0 : (w.y >= max(w.z, w.w) ? 1 : (w.z >= w.w ? 2 : 3));
    vec4 skinned = bone_matrices[bone] * position;
#else
    vec4 skinned = vec4(0.0);
    for (int i = 0; i < 4; ++i)
    {
        skinned += vertex_bone_weights_in[i] * (bone_matrices[i] * position);
    }
#endif
    gl_Position = mat_view_proj * mat_world * vec4(skinned.xyz, 1.0);
}
