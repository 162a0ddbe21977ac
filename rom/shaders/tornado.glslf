// The funnel into the g-buffer: its colour modulated by our fractal noise, scrolled around and up
// the funnel over time.
#define VELOCITY_ENABLED 0
#include gbuffer_outputs.glsl

in vec4 vertex_colour;
in vec2 coord;
in vec3 world_normal;
in float height;

uniform vec4 color;
uniform float time;
uniform sampler2D texture_noise;

void main()
{
    float noise = texture(texture_noise, coord + vec2(time * 0.13, -time * 0.31)).r;
    float shade = 0.85 + 0.15 * noise;
    vec3 normal = normalize(world_normal + vec3(0.0, 1e-4, 0.0));
    write_gbuffer(normal, 1.0 - 0.3 * height, vec4(color.rgb * vertex_colour.rgb * shade, color.a),
                  vec4(0.0, 0.0, 0.0, 1.0), vec4(0.0, 0.0, 0.0, 1.0));
}
