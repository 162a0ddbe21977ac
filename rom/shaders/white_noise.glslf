// White noise jumping to a fresh place every frame (the two random offsets) over a slowly drifting
// fractal pattern, mixed in by the noise amount.
in vec2 coord;

uniform sampler2D texture_noise;
uniform sampler2D texture_noise_perlin;
uniform vec2 rand_xy_0;
uniform vec2 rand_xy_1;
uniform float time_offset;
uniform float time;
uniform float noise_amount;

out vec4 fragment_colour;

void main()
{
    float white = texture(texture_noise, coord + rand_xy_0).r * 0.5 + texture(texture_noise, coord * 1.7 + rand_xy_1).r * 0.5;
    float drift = texture(texture_noise_perlin, coord * 0.5 + vec2(time + time_offset) * 0.01).r;
    float value = mix(drift, white, clamp(noise_amount, 0.0, 1.0));
    fragment_colour = vec4(vec3(value), 1.0);
}
