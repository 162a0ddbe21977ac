// Half the colour: the mean of four bilinear taps a texel apart, a soft box of 4 x 4 source texels.
in vec2 uv;

uniform sampler2D texture_diffuse;
uniform vec2 inv_resolution;

out vec4 colour_out;

void main()
{
    vec2 d = inv_resolution;
    vec4 sum = texture(texture_diffuse, uv + vec2(-d.x, -d.y)) + texture(texture_diffuse, uv + vec2(d.x, -d.y)) +
               texture(texture_diffuse, uv + vec2(-d.x, d.y)) + texture(texture_diffuse, uv + vec2(d.x, d.y));
    colour_out = sum * 0.25;
}
