// Editor overlays: vertex colour times the solid colour; unless unlit, shaded by how the face (from
// the screen-space derivatives) turns to the camera; faded out between the two distances (no fade when
// the end is not beyond the start).
in vec3 world_position;
in vec4 vertex_colour;

uniform vec4 solid_color;
uniform vec3 camera_position;
uniform float fade_start;
uniform float fade_end;
uniform int is_unlit;

out vec4 fragment_colour;

void main()
{
    vec4 colour = vertex_colour * solid_color;
    vec3 to_eye = camera_position - world_position;
    if (is_unlit == 0)
    {
        vec3 face = normalize(cross(dFdx(world_position), dFdy(world_position)));
        colour.rgb *= 0.5 + 0.5 * abs(dot(face, normalize(to_eye)));
    }
    if (fade_end > fade_start)
        colour.a *= 1.0 - smoothstep(fade_start, fade_end, length(to_eye));
    fragment_colour = colour;
}
