// One flat colour.
uniform vec4 quad_color;

out vec4 fragment_colour;

void main()
{
    fragment_colour = quad_color;
}
