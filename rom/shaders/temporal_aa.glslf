// Temporal smoothing: the last frame's colour fetched where this pixel was (the velocity moves it
// back), clamped into the box of the current 3 x 3 neighbourhood and blended in at 88 %, less where
// the pixel moves fast. A blue-noise jitter, moved by the random offset, breaks up the clamping's
// banding. No velocity reads as no motion.
in vec2 uv;

uniform sampler2D texture_color;
uniform sampler2D texture_velocity;
uniform sampler2D texture_depth;
uniform sampler2D texture_color_last_frame;
uniform sampler2D texture_noise;
uniform vec2 screen_size;
uniform vec2 noise_texture_size;
uniform vec2 rand_offset;

out vec4 colour_out;

void main()
{
    vec2 texel = 1.0 / max(screen_size, vec2(1.0));
    vec3 current = texture(texture_color, uv).rgb;
    vec3 low = current;
    vec3 high = current;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
        {
            vec3 c = texture(texture_color, uv + vec2(x, y) * texel).rgb;
            low = min(low, c);
            high = max(high, c);
        }
    vec2 velocity = texture(texture_velocity, uv).xy;
    if (texture(texture_depth, uv).r >= 1.0)
        velocity = vec2(0.0);
    vec2 previous_uv = uv - velocity;
    vec3 history = clamp(texture(texture_color_last_frame, previous_uv).rgb, low, high);
    vec2 noise_uv = gl_FragCoord.xy / max(noise_texture_size, vec2(1.0)) + rand_offset;
    float jitter = texture(texture_noise, noise_uv).r - 0.5;
    float moving = clamp(length(velocity * screen_size) * 0.1, 0.0, 0.5);
    bool outside = any(lessThan(previous_uv, vec2(0.0))) || any(greaterThan(previous_uv, vec2(1.0)));
    float keep = outside ? 0.0 : 0.88 - moving + jitter * 0.04;
    colour_out = vec4(mix(current, history, keep), 1.0);
}
