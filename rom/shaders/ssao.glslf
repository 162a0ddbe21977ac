// Ambient occlusion: around each point, the kernel's samples turned into the hemisphere of its normal
// (the tangent frame turned about the normal by the 4 x 4 noise tile) and scaled to half a metre; a
// sample counts as occluded where the depth buffer holds a surface in front of it, fading out when
// that surface is far from the point. The output is 1 for open ground, lower in creases.
in vec2 uv;

uniform mat4 mat_view;
uniform mat4 mat_proj;
uniform mat4 mat_proj_inverse;
uniform sampler2D gdepth;
uniform sampler2D gnormal_light_factor;
uniform sampler2D texture_noise;
uniform vec3 sample_kernel[15];
uniform int kernel_size;
uniform vec2 screen_size;

out vec4 occlusion_out;

const float radius = 0.5;

vec3 view_at(vec2 at)
{
    float depth = texture(gdepth, at).r;
    vec4 view = mat_proj_inverse * vec4(at * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);
    return view.xyz / view.w;
}

void main()
{
    float depth = texture(gdepth, uv).r;
    if (depth >= 1.0)
    {
        occlusion_out = vec4(1.0);
        return;
    }
    vec3 origin = view_at(uv);
    vec3 normal_world = normalize(texture(gnormal_light_factor, uv).xyz * 2.0 - 1.0);
    vec3 normal = normalize(mat3(mat_view) * normal_world);
    vec3 turn = texture(texture_noise, uv * screen_size / 4.0).xyz;
    vec3 tangent = turn - normal * dot(turn, normal);
    if (dot(tangent, tangent) < 1e-6)
        tangent = abs(normal.x) < 0.9 ? cross(normal, vec3(1.0, 0.0, 0.0)) : cross(normal, vec3(0.0, 1.0, 0.0));
    tangent = normalize(tangent);
    mat3 frame = mat3(tangent, cross(normal, tangent), normal);
    float occluded = 0.0;
    int count = clamp(kernel_size, 1, 15);
    for (int i = 0; i < count; ++i)
    {
        vec3 k = sample_kernel[i];
        vec3 sample_view = origin + frame * vec3(k.xy, abs(k.z)) * radius;
        vec4 clip = mat_proj * vec4(sample_view, 1.0);
        vec2 at = clip.xy / clip.w * 0.5 + 0.5;
        float surface = view_at(at).z;
        float near = smoothstep(0.0, 1.0, radius / max(abs(origin.z - surface), 1e-4));
        occluded += (surface >= sample_view.z + 0.05 ? 1.0 : 0.0) * near;
    }
    occlusion_out = vec4(vec3(1.0 - occluded / float(count)), 1.0);
}
