// The blurred light volumes, added over the image by the pass's blending.
in vec2 uv;

uniform sampler2D texture_color;

out vec4 colour_out;

void main()
{
    colour_out = vec4(texture(texture_color, uv).rgb, 1.0);
}
