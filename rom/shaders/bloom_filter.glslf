// The bloom's bright pass: of each colour, the part above a brightness of 1 (its largest channel),
// the hue kept; colours at or below the threshold go black.
in vec2 uv;

uniform sampler2D texture_diffuse;

out vec4 colour_out;

const float threshold = 1.0;

void main()
{
    vec3 colour = max(texture(texture_diffuse, uv).rgb, vec3(0.0));
    float brightness = max(colour.r, max(colour.g, colour.b));
    float kept = max(brightness - threshold, 0.0) / max(brightness, 1e-5);
    colour_out = vec4(colour * kept, 1.0);
}
