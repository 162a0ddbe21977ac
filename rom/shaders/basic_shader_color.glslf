// The vertex colour times the multiplied colour; its alpha scaled by `alpha`.
in vec4 vertex_colour;

uniform float alpha;
uniform vec4 multiply_color;

out vec4 fragment_colour;

void main()
{
    vec4 colour = vertex_colour * multiply_color;
    fragment_colour = vec4(colour.rgb, colour.a * alpha);
}
