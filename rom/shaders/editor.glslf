// The editors' meshes: flag 1, 2 or 3 paints colour A, B or C; flag 0 mixes the three by the vertex
// colour's red, green and blue weights. Faces turned down are shaded a little.
in vec4 vertex_colour;
in vec3 world_normal;

uniform vec4 color_a;
uniform vec4 color_b;
uniform vec4 color_c;
uniform int flag;

out vec4 fragment_colour;

void main()
{
    vec4 colour;
    if (flag == 1)
        colour = color_a;
    else if (flag == 2)
        colour = color_b;
    else if (flag == 3)
        colour = color_c;
    else
    {
        vec3 w = vertex_colour.rgb / max(vertex_colour.r + vertex_colour.g + vertex_colour.b, 1e-4);
        colour = color_a * w.r + color_b * w.g + color_c * w.b;
    }
    float shade = 0.7 + 0.3 * clamp(normalize(world_normal + vec3(0.0, 1e-4, 0.0)).y * 0.5 + 0.5, 0.0, 1.0);
    fragment_colour = vec4(colour.rgb * shade, colour.a);
}
