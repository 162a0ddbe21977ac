// One buffer on the screen by "texture_index": 0 depth (near dark, far light), 1 normals, 2 colour,
// 3 ambient occlusion, 4 velocity (x red, y green, around mid grey), 5 water depth; 6 the override
// colour over everything.
in vec2 uv;

uniform sampler2D gdepth;
uniform sampler2D gnormal;
uniform sampler2D gcolor;
uniform sampler2D texture_ssao;
uniform sampler2D texture_velocity;
uniform sampler2D texture_water_depth;
uniform vec3 color_override;
uniform int texture_index;

out vec4 colour_out;

void main()
{
    vec3 c = vec3(0.0);
    if (texture_index == 0)
        c = vec3(pow(texture(gdepth, uv).r, 32.0));
    else if (texture_index == 1)
        c = texture(gnormal, uv).rgb;
    else if (texture_index == 2)
        c = texture(gcolor, uv).rgb;
    else if (texture_index == 3)
        c = texture(texture_ssao, uv).rrr;
    else if (texture_index == 4)
        c = vec3(texture(texture_velocity, uv).xy * 10.0 + 0.5, 0.5);
    else if (texture_index == 5)
        c = vec3(pow(texture(texture_water_depth, uv).r, 32.0));
    else if (texture_index == 6)
        c = color_override;
    colour_out = vec4(c, 1.0);
}
