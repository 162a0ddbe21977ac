// Rain splashes stand on the surface the splash camera's depth map holds: the map is read at the
// splash's place and the surface point rebuilt through the camera's inverse.
in vec3 vertex_position_in;
in vec3 vertex_normal_in;

uniform mat4 mat_view_proj;
uniform mat4 mat_view_proj_prev;
uniform mat4 mat_view_proj_next;
uniform mat4 mat_world;
uniform mat4 mat_world_to_splash_camera;
uniform mat4 mat_world_to_splash_camera_inverse;
uniform sampler2D texture_depth;

out vec3 particle_normal;
out vec4 clip_previous;
out vec4 clip_next;

void main()
{
    vec4 world = mat_world * vec4(vertex_position_in, 1.0);
    vec4 splash = mat_world_to_splash_camera * world;
    vec2 ndc = splash.xy / splash.w;
    float depth = textureLod(texture_depth, ndc * 0.5 + 0.5, 0.0).r;
    vec4 surface = mat_world_to_splash_camera_inverse * vec4(ndc, depth * 2.0 - 1.0, 1.0);
    world.y += surface.y / surface.w;
    particle_normal = mat3(mat_world) * vertex_normal_in;
    clip_previous = mat_view_proj_prev * world;
    clip_next = mat_view_proj_next * world;
    gl_Position = mat_view_proj * world;
}
