// A volcano's ash cloud: the dome mesh placed by the world matrix; where it stands on the height map
// (the map spans heightmap_min to heightmap_max in x and z, its red channel the height from min y to
// max y).
in vec3 vertex_position_in;
in vec4 vertex_color_in;
in vec3 vertex_normal_in;

uniform mat4 mat_view_proj;
uniform mat4 mat_world;
uniform sampler2D texture_heightmap;
uniform vec3 heightmap_min;
uniform vec3 heightmap_max;

out vec3 world_position;
out vec3 world_normal;
out vec4 vertex_colour;
out float ground;

void main()
{
    vec4 world = mat_world * vec4(vertex_position_in, 1.0);
    vec2 span = max(heightmap_max.xz - heightmap_min.xz, vec2(1e-3));
    vec2 map = (world.xz - heightmap_min.xz) / span;
    ground = mix(heightmap_min.y, heightmap_max.y, textureLod(texture_heightmap, map, 0.0).r);
    world_position = world.xyz;
    world_normal = mat3(mat_world) * vertex_normal_in;
    vertex_colour = vertex_color_in;
    gl_Position = mat_view_proj * world;
}
