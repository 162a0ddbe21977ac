// Debug lines: the unit segment from (0, 0, 0) to (1, 1, 1), stretched and placed by the world
// matrix onto the line, then through the view-projection.
in vec3 line_position;

uniform mat4 line_view_projection;
uniform mat4 line_world;

void main()
{
    gl_Position = line_view_projection * line_world * vec4(line_position, 1.0);
}
