// Heat of lava: its vertex colour's red times the intensity, hotter on faces turned up.
in vec4 vertex_colour;
in vec3 world_normal;

uniform float additive_intensity;

out vec4 heat_out;

void main()
{
    float up = max(normalize(world_normal).y, 0.0);
    float heat = vertex_colour.r * additive_intensity * (0.5 + 0.5 * up);
    heat_out = vec4(heat, heat, heat, 1.0);
}
