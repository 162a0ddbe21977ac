// Fragments above the clip height are carried down the view ray onto the clip plane, so the volume
// ends flat at that height.
in vec3 world_position;

uniform float clip_height;
uniform vec3 camera_pos;
uniform mat4 mat_view_proj_frag;

void main()
{
    vec3 p = world_position;
    if (p.y > clip_height)
    {
        float run = p.y - camera_pos.y;
        float t = abs(run) > 1e-6 ? (clip_height - camera_pos.y) / run : 1.0;
        p = camera_pos + (p - camera_pos) * clamp(t, 0.0, 1.0);
    }
    vec4 clip = mat_view_proj_frag * vec4(p, 1.0);
    gl_FragDepth = clamp(clip.z / clip.w * 0.5 + 0.5, 0.0, 1.0);
}
