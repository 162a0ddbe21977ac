// Flames: noise rising with the timer, hotter (yellow) low in the quad and cooler (red) above; no
// light factor, so the lighting leaves them as they are.
uniform sampler2D texture_noise0;
uniform float timer;

void write_flame(vec3 normal, vec2 uv, vec4 tint, vec4 previous, vec4 next)
{
    float n = texture(texture_noise0, vec2(uv.x, uv.y * 0.5 - timer * 0.8)).r;
    float flame = n * (1.0 - uv.y) * 2.0 - abs(uv.x - 0.5);
    if (flame < 0.35)
    {
        discard;
    }
    vec3 colour = mix(vec3(1.0, 0.15, 0.02), vec3(1.0, 0.85, 0.3), clamp((flame - 0.35) * 2.0, 0.0, 1.0));
    write_gbuffer(normal, 0.0, vec4(colour, 1.0) * tint, previous, next);
}
