// The colour averaged along the pixel's screen velocity in eight samples, centred on the pixel and
// shifted by a jitter so the steps do not show; the sky (depth 1) and still pixels keep their colour.
in vec2 uv;

uniform sampler2D texture_color;
uniform sampler2D texture_velocity;
uniform sampler2D texture_depth;
uniform vec2 screen_size;
uniform vec2 rand_offset;

out vec4 colour_out;

void main()
{
    vec2 velocity = texture(texture_velocity, uv).xy;
    vec3 centre = texture(texture_color, uv).rgb;
    if (texture(texture_depth, uv).r >= 1.0 || dot(velocity * screen_size, velocity * screen_size) < 0.25)
    {
        colour_out = vec4(centre, 1.0);
        return;
    }
    float n = fract(sin(dot(gl_FragCoord.xy + rand_offset * 97.0, vec2(12.9898, 78.233))) * 43758.547);
    float shift = (n + rand_offset.x * 0.5) / 8.0;
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 8; ++i)
    {
        float t = (float(i) + shift) / 8.0 - 0.5;
        sum += texture(texture_color, uv + velocity * t).rgb;
    }
    colour_out = vec4(sum / 8.0, 1.0);
}
