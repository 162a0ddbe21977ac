// Near-white stars: the random byte tints the white slightly warm or cool and sets the phase of a
// gentle twinkle over the animation tick; the brightness byte and the additive factor scale it.
in vec4 vertex_colour;

uniform float additive_factor;
uniform int animation_tick;

out vec4 fragment_colour;

void main()
{
    float seed = vertex_colour.r;
    float brightness = vertex_colour.g;
    vec3 tint = mix(vec3(1.0, 0.93, 0.85), vec3(0.85, 0.92, 1.0), seed);
    float twinkle = 0.92 + 0.08 * sin(float(animation_tick) * 0.05 + seed * 40.0);
    fragment_colour = vec4(tint * brightness * twinkle * additive_factor, 1.0);
}
