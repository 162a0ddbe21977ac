// Monitor screens: the video picture under its overlay (the overlay's alpha covers the video), times
// the multiply colour and the vertex colour; the video's share scaled by "alpha_video", the whole by
// "alpha".
in vec2 coord;
in vec4 vertex_colour;

uniform sampler2D texture_video;
uniform sampler2D texture_overlay;
uniform float alpha_video;
uniform float alpha;
uniform vec4 multiply_color;

out vec4 fragment_colour;

void main()
{
    vec4 video = texture(texture_video, coord);
    vec4 overlay = texture(texture_overlay, coord);
    vec3 colour = mix(video.rgb * alpha_video, overlay.rgb, overlay.a);
    fragment_colour = vec4(colour * multiply_color.rgb * vertex_colour.rgb, alpha * multiply_color.a);
}
