// Keeps the fragments below the water surface that the water camera's depth map holds; the surface
// point is rebuilt from the map through the inverse of the water camera.
in vec3 world_position;

uniform mat4 mat_view_proj_frag;
uniform mat4 mat_world_to_water_camera;
uniform mat4 mat_world_to_water_camera_inverse;
uniform sampler2D texture_water_depth;

void main()
{
    vec4 water = mat_world_to_water_camera * vec4(world_position, 1.0);
    vec2 ndc = water.xy / water.w;
    float depth = texture(texture_water_depth, ndc * 0.5 + 0.5).r;
    vec4 surface = mat_world_to_water_camera_inverse * vec4(ndc, depth * 2.0 - 1.0, 1.0);
    if (world_position.y > surface.y / surface.w)
    {
        discard;
    }
    vec4 clip = mat_view_proj_frag * vec4(world_position, 1.0);
    gl_FragDepth = clip.z / clip.w * 0.5 + 0.5;
}
