// The microcontroller editor's textured pieces: texture x vertex colour x multiply colour, with the
// alpha over all.
in vec2 coord;
in vec4 vertex_colour;

uniform sampler2D textureDiffuse;
uniform float alpha;
uniform vec4 multiply_color;

out vec4 fragment_colour;

void main()
{
    vec4 texel = texture(textureDiffuse, coord);
    fragment_colour = vec4(texel.rgb * vertex_colour.rgb * multiply_color.rgb,
                           texel.a * vertex_colour.a * multiply_color.a * alpha);
}
