// The cut plane of a height volume: its depth where the view ray meets the clip height.
in vec3 world_position;

uniform float clip_height;
uniform vec3 camera_pos;
uniform mat4 mat_view_proj_frag;

void main()
{
    float run = world_position.y - camera_pos.y;
    float t = abs(run) > 1e-6 ? (clip_height - camera_pos.y) / run : 1.0;
    vec3 p = camera_pos + (world_position - camera_pos) * max(t, 0.0);
    vec4 clip = mat_view_proj_frag * vec4(p, 1.0);
    gl_FragDepth = clamp(clip.z / clip.w * 0.5 + 0.5, 0.0, 1.0);
}
