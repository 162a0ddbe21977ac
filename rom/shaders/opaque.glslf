// Opaque surfaces into the g-buffer. DITHER fades by an ordered 4 x 4 threshold of the opacity;
// CLIP_PLANE drops what lies below the plane (normal xyz, distance w); otherwise three paint slots.
#include gbuffer_outputs.glsl
#include opaque_paint.glsl

in vec3 world_position;
in vec3 world_normal;
in vec4 vertex_colour;
in vec4 clip_previous;
in vec4 clip_next;

#if DITHER || CLIP_PLANE
uniform vec4 override_color;
#else
uniform vec4 override_color_1;
uniform vec4 override_color_2;
uniform vec4 override_color_3;
#endif
uniform int is_preview;
uniform int is_force_color;
uniform int is_disable_color_replace;
uniform float light_factor;
#if DITHER
uniform float dither_opacity;
#endif
#if CLIP_PLANE
uniform vec4 clip_plane;
#endif

#if DITHER
float dither_threshold(ivec2 pixel)
{
    const float matrix[16] = float[16](0.0, 8.0, 2.0, 10.0, 12.0, 4.0, 14.0, 6.0, 3.0, 11.0, 1.0, 9.0, 15.0,
                                       7.0, 13.0, 5.0);
    return (matrix[(pixel.y & 3) * 4 + (pixel.x & 3)] + 0.5) / 16.0;
}
#endif

void main()
{
#if DITHER
    if (dither_opacity < dither_threshold(ivec2(gl_FragCoord.xy)))
        discard;
#endif
#if CLIP_PLANE
    if (dot(world_position, clip_plane.xyz) < clip_plane.w)
        discard;
#endif
#if DITHER || CLIP_PLANE
    vec4 colour = paint_colour(vertex_colour, override_color, override_color, override_color, is_force_color,
                               is_disable_color_replace, is_preview);
#else
    vec4 colour = paint_colour(vertex_colour, override_color_1, override_color_2, override_color_3,
                               is_force_color, is_disable_color_replace, is_preview);
#endif
    write_gbuffer(normalize(world_normal), light_factor, colour, clip_previous, clip_next);
}
