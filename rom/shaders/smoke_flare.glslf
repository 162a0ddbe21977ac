// Smoke: Lambert under a light from above in the draw's colour. Smoke binds two outputs only; with
// VELOCITY_ENABLED it writes a zero velocity at location 2 itself, so that attachment holds no
// stale motion under smoke.
in vec3 particle_normal;

uniform vec4 override_color;

out vec4 gnormal_light_factor_out;
out vec4 gcolor_out;
#if VELOCITY_ENABLED
layout(location = 2) out vec2 gvelocity_out;
#endif

void main()
{
    vec3 n = normalize(particle_normal);
    float lambert = 0.5 + 0.5 * max(n.y, 0.0);
    gnormal_light_factor_out = vec4(n * 0.5 + 0.5, 1.0);
    gcolor_out = vec4(override_color.rgb * lambert, override_color.a);
#if VELOCITY_ENABLED
    gvelocity_out = vec2(0.0);
#endif
}
