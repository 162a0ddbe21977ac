// The bloom's bright pass: the part of each colour above a brightness threshold of 1, eased in over
// a soft knee of 0.5 so the edge of the kept region does not flicker.
in vec2 uv;

uniform sampler2D texture_diffuse;

out vec4 colour_out;

const float threshold = 1.0;
const float knee = 0.5;

void main()
{
    vec3 colour = texture(texture_diffuse, uv).rgb;
    float brightness = max(colour.r, max(colour.g, colour.b));
    float soft = clamp(brightness - threshold + knee, 0.0, 2.0 * knee);
    soft = soft * soft / (4.0 * knee + 1e-5);
    float kept = max(soft, brightness - threshold) / max(brightness, 1e-5);
    colour_out = vec4(colour * kept, 1.0);
}
