// The ash into the g-buffer: grey broken by moving noise, only above the ground, below the volcano's
// height and within the eruption's radius of the cloud's centre.
#define VELOCITY_ENABLED 0
#include gbuffer_outputs.glsl

in vec3 world_position;
in vec3 world_normal;
in vec4 vertex_colour;
in float ground;

uniform mat4 mat_world;
uniform sampler2D texture_noise;
uniform float anim;
uniform float volcano_height;
uniform float eruption_radius;

void main()
{
    vec2 from_centre = world_position.xz - mat_world[3].xz;
    if (world_position.y < ground || world_position.y > volcano_height ||
        length(from_centre) > eruption_radius)
        discard;
    float noise = texture(texture_noise, world_position.xz * 0.004 + vec2(anim * 0.02, anim * 0.013)).r;
    if (noise < 0.3)
        discard;
    vec3 grey = vec3(0.32, 0.3, 0.29) * (0.7 + 0.6 * noise) * vertex_colour.rgb;
    write_gbuffer(normalize(world_normal + vec3(0.0, 1e-4, 0.0)), 0.6, vec4(grey, 1.0), vec4(0.0, 0.0, 0.0, 1.0),
                  vec4(0.0, 0.0, 0.0, 1.0));
}
