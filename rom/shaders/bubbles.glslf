// Bubbles: the draw's colour as it is, facing the camera.
#include gbuffer_outputs.glsl

in vec4 clip_previous;
in vec4 clip_next;

uniform vec4 override_color;

void main()
{
    write_gbuffer(vec3(0.0, 0.0, 1.0), 1.0, override_color, clip_previous, clip_next);
}
