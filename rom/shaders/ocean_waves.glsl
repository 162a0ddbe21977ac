// Wave displacement of the sea's vertices: rings running out from the wave origin, a whirlpool's dip
// around it, both scaled by the wave height texture where one is bound.
uniform sampler2D texture_wave_height_scale;
uniform float world_to_texture_scale;
uniform vec3 world_offset;
uniform float wave_timer;
uniform vec3 wave_origin;
uniform float wave_magnitude;
uniform float whirlpool_factor;

// `use_texture` 1 reads the height scale from the texture, 0 takes 1.
vec3 ocean_displace(vec3 world, float use_texture)
{
    vec2 texel = (world.xz + world_offset.xz) * world_to_texture_scale;
    float scale = mix(1.0, textureLod(texture_wave_height_scale, texel, 0.0).r, use_texture);
    float d = distance(world.xz, wave_origin.xz);
    float rings = sin(d * 0.15 - wave_timer * 1.7) * wave_magnitude * scale;
    float dip = -whirlpool_factor * 8.0 * exp(-d * d * 0.0004);
    return vec3(world.x, world.y + rings + dip, world.z);
}
