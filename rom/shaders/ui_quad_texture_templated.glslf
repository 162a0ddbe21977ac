// The texel times the quad's colour.
in vec2 vertex_uv;

uniform sampler2D textureDiffuse;
uniform vec4 quad_color;

out vec4 fragment_colour;

void main()
{
    fragment_colour = texture(textureDiffuse, vertex_uv) * quad_color;
}
