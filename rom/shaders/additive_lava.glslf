// Lava's glow: the vertex colour pulsing slowly over time and place, brighter on faces turned up,
// times the additive factor, dimmed by ash and fog.
in vec3 world_position;
in vec3 world_normal;
in vec4 vertex_colour;

uniform float additive_factor;
uniform float time;
uniform float ash_density;
uniform float fog_density;

out vec4 fragment_colour;

void main()
{
    float pulse = 0.8 + 0.2 * sin(time * 1.7 + world_position.x * 0.11 + world_position.z * 0.07);
    float up = 0.6 + 0.4 * clamp(normalize(world_normal).y, 0.0, 1.0);
    float dim = 1.0 / (1.0 + ash_density * 4.0 + fog_density * 20.0);
    fragment_colour = vec4(vertex_colour.rgb * additive_factor * pulse * up * dim, 1.0);
}
