// The screen quad, under the blur's own attribute names.
in vec3 vertexPosition_in;
in vec2 vertexCoord0_in;

uniform mat4 mat_view_proj;

out vec2 uv;

void main()
{
    uv = vertexCoord0_in;
    gl_Position = mat_view_proj * vec4(vertexPosition_in, 1.0);
}
