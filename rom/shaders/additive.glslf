// Glowing meshes added to the lit image: the vertex colour or the override colour times the additive
// factor, alpha 1. With CLIP_PLANE what lies below the plane (normal xyz, distance w) is dropped.
in vec3 world_position;
in vec4 vertex_colour;

uniform int is_override_color;
uniform vec4 override_color;
uniform float additive_factor;
#if CLIP_PLANE
uniform vec4 clip_plane;
#endif

out vec4 fragment_colour;

void main()
{
#if CLIP_PLANE
    if (dot(world_position, clip_plane.xyz) < clip_plane.w)
        discard;
#endif
    vec3 colour = is_override_color != 0 ? override_color.rgb : vertex_colour.rgb;
    fragment_colour = vec4(colour * additive_factor, 1.0);
}
