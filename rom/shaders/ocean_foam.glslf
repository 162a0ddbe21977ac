// Foam by two scrolling noises, thicker where the sea is shallow over the scene's depth; oil spills
// darken it by their blend of two textures.
#include gbuffer_outputs.glsl

in vec3 surface_world;
in vec3 surface_normal;
in vec2 surface_uv;
in float view_depth;
in vec4 clip_previous;
in vec4 clip_next;
flat in vec4 depth_rows;

uniform sampler2D texture_noise0;
uniform sampler2D texture_noise1;
uniform sampler2D texture_depth;
uniform sampler2D texture_oil_spill_a;
uniform sampler2D texture_oil_spill_b;
uniform float oil_spill_blend;
uniform float noise_scroll_timer;
uniform vec3 underwater_color;
uniform vec3 camera_position;

void main()
{
    vec2 uv = surface_world.xz * 0.05;
    float a = texture(texture_noise0, uv + vec2(noise_scroll_timer, 0.0) * 0.1).r;
    float b = texture(texture_noise1, uv * 1.7 - vec2(0.0, noise_scroll_timer) * 0.07).r;
    vec2 screen = clip_next.xy / clip_next.w * 0.5 + 0.5;
    // The depth chain keeps only the raw depth (one channel): its eye distance through the
    // projection's depth rows (perspective or orthographic alike).
    float ndc = texture(texture_depth, screen).r * 2.0 - 1.0;
    float scene_depth = (ndc * depth_rows.w - depth_rows.y) / (ndc * depth_rows.z - depth_rows.x);
    float shallow = exp(-max(scene_depth - view_depth, 0.0) * 0.5);
    float foam = smoothstep(0.55, 0.85, a * b * 2.0 + shallow * 0.4) * (0.5 + 0.5 * surface_uv.x);
    if (foam <= 0.01)
    {
        discard;
    }
    float oil = mix(texture(texture_oil_spill_a, uv).r, texture(texture_oil_spill_b, uv).r, oil_spill_blend);
    float fade = exp(-distance(camera_position, surface_world) * 0.002);
    vec3 colour = mix(vec3(0.92), underwater_color, 0.15) * (1.0 - 0.7 * oil);
    write_gbuffer(normalize(surface_normal), 1.0, vec4(colour, foam * fade), clip_previous, clip_next);
}
