// The texel times the vertex colour and the multiplied colour; its alpha scaled by `alpha`.
in vec2 vertex_uv;
in vec4 vertex_colour;

uniform sampler2D textureDiffuse;
uniform float alpha;
uniform vec4 multiply_color;

out vec4 fragment_colour;

void main()
{
    vec4 colour = texture(textureDiffuse, vertex_uv) * vertex_colour * multiply_color;
    fragment_colour = vec4(colour.rgb, colour.a * alpha);
}
