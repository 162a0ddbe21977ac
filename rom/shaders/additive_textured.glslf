// Glowing textured meshes: texture x vertex colour x override colour x additive factor, thinned a
// little with distance so far glows do not sparkle.
in vec2 coord;
in vec4 vertex_colour;
in float camera_distance;

uniform vec3 override_color;
uniform float additive_factor;
uniform sampler2D texture_diffuse;

out vec4 fragment_colour;

void main()
{
    vec4 texel = texture(texture_diffuse, coord);
    float fade = 1.0 / (1.0 + camera_distance * 0.0005);
    fragment_colour = vec4(texel.rgb * vertex_colour.rgb * override_color * additive_factor * fade, texel.a);
}
