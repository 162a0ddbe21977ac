// Textured surfaces into the g-buffer: the diffuse texel.
#include gbuffer_outputs.glsl

in vec2 uv;
in vec3 world_normal;
in vec4 clip_previous;
in vec4 clip_next;

uniform sampler2D texture_diffuse;
uniform float light_factor;

void main()
{
    write_gbuffer(normalize(world_normal), light_factor, vec4(texture(texture_diffuse, uv).rgb, 1.0), clip_previous,
                  clip_next);
}
