// Debug lines: one flat colour.
uniform vec4 line_colour;

out vec4 fragment_colour;

void main()
{
    fragment_colour = line_colour;
}
