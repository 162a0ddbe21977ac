// Wind lines: the texture in the sky's colour, fading in and out over the line's life.
in vec2 coord;
in float shade;

uniform sampler2D texture_diffuse;
uniform vec3 sky_color;
uniform int max_tick;

out vec4 fragment_colour;

void main()
{
    float life = clamp(coord.y / max(float(max_tick), 1.0), 0.0, 1.0);
    float fade = sin(life * 3.14159265);
    vec4 texel = texture(texture_diffuse, vec2(coord.x, fract(coord.y)));
    fragment_colour = vec4(sky_color * shade * texel.rgb, texel.a * fade * 0.5);
}
