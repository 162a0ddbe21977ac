// Underwater plants into the g-buffer: the vertex colour, darker far from the camera.
#include gbuffer_outputs.glsl

in vec3 world_position;
in vec3 world_normal;
in vec4 vertex_colour;
in vec4 clip_previous;
in vec4 clip_next;

uniform float light_factor;
uniform vec3 camera_position;

void main()
{
    float far = clamp(length(camera_position - world_position) / 200.0, 0.0, 1.0);
    vec3 colour = vertex_colour.rgb * (1.0 - 0.4 * far);
    write_gbuffer(normalize(world_normal + vec3(0.0, 1e-4, 0.0)), light_factor, vec4(colour, 1.0), clip_previous,
                  clip_next);
}
