// Wind lines: each vertex pushed sideways along its binormal by the wind, placed relative to the
// graphics offset; the second coordinate carries the line's age in ticks.
in vec3 vertex_position_in;
in vec2 vertex_coord0_in;
in vec3 vertex_normal_in;
in vec3 vertex_binormal_in;

uniform mat4 mat_view_proj;
uniform float wind_factor;
uniform vec3 graphics_offset;

out vec2 coord;
out float shade;

void main()
{
    vec3 position = vertex_position_in + vertex_binormal_in * (0.2 * wind_factor) + graphics_offset;
    coord = vertex_coord0_in;
    shade = 0.75 + 0.25 * clamp(normalize(vertex_normal_in + vec3(0.0, 1e-4, 0.0)).y, 0.0, 1.0);
    gl_Position = mat_view_proj * vec4(position, 1.0);
}
