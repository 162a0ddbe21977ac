// The paint rules of the opaque family. A vertex colour's alpha byte names a paint slot: 1, 2 and 3
// take the override colours 1 to 3, any other value keeps the vertex colour. The force switch paints
// everything with override colour 1; the disable switch keeps every vertex colour; the preview tints
// toward a pale blue, half transparent in spirit but written opaque.
vec4 paint_colour(vec4 vertex_colour, vec4 slot_1, vec4 slot_2, vec4 slot_3, int force, int disable_replace,
                  int preview)
{
    vec3 colour = vertex_colour.rgb;
    int slot = int(floor(vertex_colour.a * 255.0 + 0.5));
    if (force != 0)
        colour = slot_1.rgb;
    else if (disable_replace == 0 && slot == 1)
        colour = slot_1.rgb;
    else if (disable_replace == 0 && slot == 2)
        colour = slot_2.rgb;
    else if (disable_replace == 0 && slot == 3)
        colour = slot_3.rgb;
    if (preview != 0)
        colour = mix(colour, vec3(0.35, 0.6, 1.0), 0.5);
    return vec4(colour, 1.0);
}
