// A flare quad placed by its world matrix; the flare's own point goes on projected, once per vertex.
in vec3 vertex_position_in;
in vec2 vertex_coord0_in;

uniform mat4 mat_world;
uniform mat4 mat_view_proj;
uniform vec3 flare_world_point;

out vec2 uv;
flat out vec4 point_clip;

void main()
{
    uv = vertex_coord0_in;
    point_clip = mat_view_proj * vec4(flare_world_point, 1.0);
    gl_Position = mat_view_proj * (mat_world * vec4(vertex_position_in, 1.0));
}
