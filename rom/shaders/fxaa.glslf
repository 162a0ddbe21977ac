// Edge smoothing by luma: where the luma of the 3 x 3 neighbourhood spans more than a threshold, the
// edge's direction is taken from the diagonal luma differences and the colour is averaged along it
// (two near taps, and two far ones unless they leave the neighbourhood's luma range).
in vec2 uv;

uniform sampler2D texture_diffuse;
uniform vec2 inv_resolution;

out vec4 colour_out;

float luma(vec3 c)
{
    return dot(c, vec3(0.299, 0.587, 0.114));
}

void main()
{
    vec3 centre = texture(texture_diffuse, uv).rgb;
    float l_centre = luma(centre);
    float l_nw = luma(texture(texture_diffuse, uv + vec2(-1.0, 1.0) * inv_resolution).rgb);
    float l_ne = luma(texture(texture_diffuse, uv + vec2(1.0, 1.0) * inv_resolution).rgb);
    float l_sw = luma(texture(texture_diffuse, uv + vec2(-1.0, -1.0) * inv_resolution).rgb);
    float l_se = luma(texture(texture_diffuse, uv + vec2(1.0, -1.0) * inv_resolution).rgb);
    float l_min = min(l_centre, min(min(l_nw, l_ne), min(l_sw, l_se)));
    float l_max = max(l_centre, max(max(l_nw, l_ne), max(l_sw, l_se)));
    if (l_max - l_min < max(0.04, l_max * 0.1))
    {
        colour_out = vec4(centre, 1.0);
        return;
    }
    vec2 along = vec2(-((l_nw + l_ne) - (l_sw + l_se)), (l_nw + l_sw) - (l_ne + l_se));
    float shortest = min(abs(along.x), abs(along.y)) + max((l_nw + l_ne + l_sw + l_se) * 0.03, 0.008);
    along = clamp(along / shortest, vec2(-6.0), vec2(6.0)) * inv_resolution;
    vec3 near = 0.5 * (texture(texture_diffuse, uv - along / 6.0).rgb + texture(texture_diffuse, uv + along / 6.0).rgb);
    vec3 far = 0.5 * near + 0.25 * (texture(texture_diffuse, uv - along * 0.5).rgb +
                                    texture(texture_diffuse, uv + along * 0.5).rgb);
    float l_far = luma(far);
    colour_out = vec4((l_far < l_min || l_far > l_max) ? near : far, 1.0);
}
