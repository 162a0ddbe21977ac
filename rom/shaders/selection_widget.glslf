// Editor widgets in their colour, brighter where they face the camera.
in vec3 world_position;
in vec3 world_normal;

uniform vec3 camera_position;
uniform vec4 widget_color;

out vec4 fragment_colour;

void main()
{
    vec3 view = normalize(camera_position - world_position);
    float facing = abs(dot(normalize(world_normal), view));
    fragment_colour = vec4(widget_color.rgb * (0.55 + 0.45 * facing), widget_color.a);
}
