// Skinned glows added to the lit image: the vertex colour or the override colour, times the additive
// factor, fading out at the edges of the original view's screen.
in vec4 vertex_colour;
in vec4 clip_original;
in float clip_amount;

uniform vec4 override_color;
uniform int is_override_color;
uniform int is_preview;
uniform float additive_factor;

out vec4 fragment_colour;

void main()
{
    if (clip_amount > 0.5)
        discard;
    vec3 colour = is_override_color != 0 ? override_color.rgb : vertex_colour.rgb;
    if (is_preview != 0)
        colour = mix(colour, vec3(0.35, 0.6, 1.0), 0.5);
    vec2 ndc = clip_original.xy / max(abs(clip_original.w), 1e-4);
    float edge = clamp((1.1 - max(abs(ndc.x), abs(ndc.y))) * 5.0, 0.0, 1.0);
    fragment_colour = vec4(colour * additive_factor * edge, 1.0);
}
