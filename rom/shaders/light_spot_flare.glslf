// A soft disc, (1 - r^2)^2 of the quad's radius, in the light's colour scaled by the camera distance
// factor; hidden whole when the g-buffer holds a surface in front of the light's point.
in vec2 uv;
flat in vec4 point_clip;

uniform sampler2D texture_depth;
uniform vec3 color;
uniform float camera_distance_factor;

out vec4 colour_out;

void main()
{
    vec3 point = point_clip.xyz / max(point_clip.w, 1e-6) * 0.5 + 0.5;
    if (point_clip.w <= 0.0 || texture(texture_depth, point.xy).r < point.z - 1e-4)
        discard;
    vec2 centred = uv * 2.0 - 1.0;
    float disc = max(1.0 - dot(centred, centred), 0.0);
    colour_out = vec4(color * (disc * disc * camera_distance_factor), 1.0);
}
