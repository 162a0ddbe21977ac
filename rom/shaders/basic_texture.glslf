// Textured overlay quads: texel times vertex colour times the multiplied colour, the alpha scaled.
in vec2 uv;
in vec4 colour;

uniform sampler2D textureDiffuse;
uniform float alpha;
uniform vec4 multiply_color;

out vec4 fragment_colour;

void main()
{
    vec4 texel = texture(textureDiffuse, uv) * colour * multiply_color;
    fragment_colour = vec4(texel.rgb, texel.a * alpha);
}
