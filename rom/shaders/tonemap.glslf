// The image's last pass. The HDR colour, with the bloom levels added, is scaled by the exposure and
// taken through our filmic curve f(x) = x (1.8 x + 0.12) / (x (1.8 x + 0.9) + 0.3), divided by its
// value at the white point 16 and clamped. Then contrast about the middle grey, the colour mode
// (1 grey, 2 warm sepia; mixed in by the factor), the vignette (mode 1 tints toward its colour, mode
// 2 fades to it, beyond the distance threshold from the centre) and the film grain.
in vec2 uv;

uniform sampler2D texture_diffuse;
uniform sampler2D textures_bloom[5];
uniform int color_mode;
uniform float color_mode_factor;
uniform int has_film_grain;
uniform int vignette_mode;
uniform vec4 vignette_color;
uniform float vignette_distance_threshold;
uniform float vignette_strength;
uniform float grain_strength;
uniform float contrast;
uniform vec2 noise_offset;
uniform float screen_aspect;
uniform float exposure;
uniform int is_bloom_enabled;

out vec4 colour_out;

const float white_point = 16.0;

vec3 filmic(vec3 x)
{
    return x * (1.8 * x + 0.12) / (x * (1.8 * x + 0.9) + 0.3);
}

vec3 bloom_sum()
{
    vec3 sum = texture(textures_bloom[0], uv).rgb * 0.5;
    sum += texture(textures_bloom[1], uv).rgb * 0.4;
    sum += texture(textures_bloom[2], uv).rgb * 0.35;
    sum += texture(textures_bloom[3], uv).rgb * 0.3;
    sum += texture(textures_bloom[4], uv).rgb * 0.3;
    return sum;
}

vec3 colour_graded(vec3 colour)
{
    float grey = dot(colour, vec3(0.2126, 0.7152, 0.0722));
    vec3 graded = colour;
    if (color_mode == 1)
        graded = vec3(grey);
    else if (color_mode == 2)
        graded = grey * vec3(1.07, 0.95, 0.74);
    return mix(colour, graded, clamp(color_mode_factor, 0.0, 1.0));
}

vec3 vignetted(vec3 colour)
{
    if (vignette_mode == 0)
        return colour;
    vec2 centred = (uv - 0.5) * vec2(max(screen_aspect, 1e-3), 1.0);
    float reach = length(vec2(max(screen_aspect, 1e-3), 1.0)) * 0.5;
    float d = length(centred) / reach;
    float t = clamp((d - vignette_distance_threshold) / max(1.0 - vignette_distance_threshold, 1e-3), 0.0, 1.0);
    t *= clamp(vignette_strength, 0.0, 1.0);
    vec3 target = vignette_mode == 1 ? colour * vignette_color.rgb : vignette_color.rgb;
    return mix(colour, target, t);
}

void main()
{
    vec3 hdr = texture(texture_diffuse, uv).rgb;
    if (is_bloom_enabled != 0)
        hdr += bloom_sum();
    vec3 x = max(hdr * exposure, vec3(0.0));
    vec3 colour = clamp(filmic(x) / filmic(vec3(white_point)), 0.0, 1.0);
    colour = clamp((colour - 0.5) * contrast + 0.5, 0.0, 1.0);
    colour = vignetted(colour_graded(colour));
    if (has_film_grain != 0)
    {
        float n = fract(sin(dot(gl_FragCoord.xy + noise_offset * 512.0, vec2(12.9898, 78.233))) * 43758.547);
        colour += (n - 0.5) * grain_strength;
    }
    colour_out = vec4(clamp(colour, 0.0, 1.0), 1.0);
}
