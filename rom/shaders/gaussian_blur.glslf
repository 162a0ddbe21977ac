// One direction of a separable Gaussian: taps one "blur_size" apart out to "blur_radius" taps on each
// side, weighted by a bell of sigma radius / 2. Depth-aware: each tap also weighted down by its depth's
// difference from the centre's, so edges between near and far stay sharp.
in vec2 uv;

uniform sampler2D texture_color;
#if DEPTH_AWARE
uniform sampler2D texture_depth;
#endif
uniform float blur_radius;
uniform float blur_size;

out vec4 colour_out;

void main()
{
#ifdef HORIZONTAL_BLUR
    vec2 step_uv = vec2(blur_size, 0.0);
#else
    vec2 step_uv = vec2(0.0, blur_size);
#endif
    int taps = int(clamp(ceil(blur_radius), 0.0, 32.0));
    float sigma = max(blur_radius * 0.5, 0.5);
    float inverse_two_sigma2 = 1.0 / (2.0 * sigma * sigma);
#if DEPTH_AWARE
    float centre_depth = texture(texture_depth, uv).r;
#endif
    vec4 sum = vec4(0.0);
    float weights = 0.0;
    for (int i = -taps; i <= taps; ++i)
    {
        vec2 at = uv + step_uv * float(i);
        float w = exp(-float(i * i) * inverse_two_sigma2);
#if DEPTH_AWARE
        float difference = texture(texture_depth, at).r - centre_depth;
        w *= 1.0 / (1.0 + 1000.0 * difference * difference);
#endif
        sum += texture(texture_color, at) * w;
        weights += w;
    }
    colour_out = sum / weights;
}
