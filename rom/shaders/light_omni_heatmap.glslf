// Heat of a source (xyz position, w radius): smooth falloff by the horizontal distance to it.
#include light_common.glsl

in vec3 world_position;

uniform vec4 light_pos_range;

out vec4 heat_out;

void main()
{
    float heat = range_falloff(distance(world_position.xz, light_pos_range.xz), light_pos_range.w);
    heat_out = vec4(heat, heat, heat, 1.0);
}
