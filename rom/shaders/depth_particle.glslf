// Particles leave their depth where the noise is dense, thinning towards the quad's edge.
in vec2 coord;
in float facing;

uniform sampler2D texture_noise0;

void main()
{
    vec2 centred = coord * 2.0 - 1.0;
    float falloff = 1.0 - dot(centred, centred);
    float density = texture(texture_noise0, coord).r * falloff * (0.75 + 0.25 * facing);
    if (density < 0.2)
    {
        discard;
    }
}
