// The tornado's funnel: the mesh is a unit funnel (height 0 to 1 along y, radius 1 in x and z) set
// between the base and the top, widening upward from the base radius, narrowed as it fades.
in vec3 vertex_position_in;
in vec4 vertex_color_in;
in vec2 vertex_coord0_in;
in vec3 vertex_normal_in;

uniform mat4 mat_view_proj;
uniform vec3 tornado_base_pos;
uniform vec3 tornado_top_pos;
uniform float tornado_base_radius;
uniform float tornado_active_factor;

out vec4 vertex_colour;
out vec2 coord;
out vec3 world_normal;
out float height;

void main()
{
    float h = clamp(vertex_position_in.y, 0.0, 1.0);
    float radius = tornado_base_radius * mix(1.0, 2.0, h) * clamp(tornado_active_factor, 0.0, 1.0);
    vec3 centre = mix(tornado_base_pos, tornado_top_pos, h);
    vec3 world = centre + vec3(vertex_position_in.x, 0.0, vertex_position_in.z) * radius;
    vertex_colour = vertex_color_in;
    coord = vertex_coord0_in;
    world_normal = vertex_normal_in;
    height = h;
    gl_Position = mat_view_proj * vec4(world, 1.0);
}
