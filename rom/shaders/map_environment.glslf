// The map's environment layer by render mode: 0 warmth (blue to red, shifted by the season), 1 rain,
// 2 fog, 3 wind strength, anything else the texture as it is; the sample position moves the
// lookup, the time factor drifts it and the daytime factor darkens the night.
in vec2 coord;
in vec4 vertex_colour;

uniform sampler2D textureDiffuse;
uniform int render_mode;
uniform float time_factor;
uniform float season_factor;
uniform float daytime_factor;
uniform vec2 sample_pos;

out vec4 fragment_colour;

void main()
{
    vec4 texel = texture(textureDiffuse, coord + sample_pos + vec2(time_factor * 0.01, 0.0));
    vec3 colour;
    float alpha = 0.6;
    if (render_mode == 0)
        colour = mix(vec3(0.1, 0.3, 1.0), vec3(1.0, 0.25, 0.05), clamp(texel.r + season_factor * 0.2 - 0.1, 0.0, 1.0));
    else if (render_mode == 1)
        colour = vec3(0.2, 0.4, 1.0) * texel.g;
    else if (render_mode == 2)
        colour = vec3(0.85) * texel.b;
    else if (render_mode == 3)
        colour = mix(vec3(0.1, 0.8, 0.3), vec3(1.0, 1.0, 0.2), texel.g);
    else
    {
        colour = texel.rgb;
        alpha = texel.a;
    }
    colour *= mix(0.45, 1.0, clamp(daytime_factor, 0.0, 1.0));
    fragment_colour = vec4(colour * vertex_colour.rgb, alpha * vertex_colour.a);
}
