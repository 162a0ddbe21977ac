// Half the depth: the farthest of the 2 x 2 source texels under this pixel (level "previous_mip_level"
// of the source; -1 reads the top level). The linear eye distance goes to the colour for the passes
// that read it, the depth itself to the depth buffer.
in vec2 uv;

uniform mat4 mat_proj;
uniform sampler2D texture_diffuse;
uniform int previous_mip_level;

out vec4 depth_out;

void main()
{
    int level = max(previous_mip_level, 0);
    ivec2 size = textureSize(texture_diffuse, level);
    ivec2 base = ivec2(floor(uv * vec2(size) * 0.5)) * 2;
    float farthest = 0.0;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            farthest = max(farthest, texelFetch(texture_diffuse, clamp(base + ivec2(x, y), ivec2(0), size - 1), level).r);
    float ndc = farthest * 2.0 - 1.0;
    float eye = mat_proj[3][2] / (ndc + mat_proj[2][2]);
    depth_out = vec4(farthest, eye, 0.0, 1.0);
    gl_FragDepth = farthest;
}
