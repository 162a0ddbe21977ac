// Depth of one geometry per instance: each instance is a position (xyz) and a uniform scale (w)
// from the block, shifted by the batch's world offset.
in vec3 vertexPosition_in;

uniform mat4 mat_view_proj;
uniform vec4 instance_offset_world;

layout(std140) uniform instance_data
{
    vec4 instances[1000];
};

void main()
{
    vec4 instance = instances[gl_InstanceID];
    vec3 world = vertexPosition_in * instance.w + instance.xyz + instance_offset_world.xyz;
    gl_Position = mat_view_proj * vec4(world, 1.0);
}
