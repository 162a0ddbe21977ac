// The g-buffer's outputs: normal and light factor, surface colour and, with VELOCITY_ENABLED, the
// screen-space velocity between the previous and the next position.
out vec4 gnormal_light_factor_out;
out vec4 gcolor_out;
#if VELOCITY_ENABLED
out vec2 gvelocity_out;
#endif

vec2 screen_velocity(vec4 previous, vec4 next)
{
    return (next.xy / next.w - previous.xy / previous.w) * 0.5;
}

void write_gbuffer(vec3 normal, float light_factor, vec4 colour, vec4 previous, vec4 next)
{
    gnormal_light_factor_out = vec4(normal * 0.5 + 0.5, light_factor);
    gcolor_out = colour;
#if VELOCITY_ENABLED
    gvelocity_out = screen_velocity(previous, next);
#endif
}
