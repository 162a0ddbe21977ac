// One direction of the occlusion's small box blur: five taps one texel apart.
in vec2 uv;

uniform sampler2D texture_diffuse;

out vec4 colour_out;

void main()
{
    vec2 texel = 1.0 / vec2(textureSize(texture_diffuse, 0));
#ifdef BLUR_HORIZONTAL
    vec2 step_uv = vec2(texel.x, 0.0);
#else
    vec2 step_uv = vec2(0.0, texel.y);
#endif
    vec4 sum = vec4(0.0);
    for (int i = -2; i <= 2; ++i)
        sum += texture(texture_diffuse, uv + step_uv * float(i));
    colour_out = sum / 5.0;
}
