// The unit quad, scaled and placed by the world matrix; its corners' coordinates (0 to 1) pick the
// rectangle uv_coords = (u left, u right, v bottom, v top) of the texture.
in vec3 vertexPosition_in;
in vec2 vertexCoord0_in;

uniform mat4 mat_view_proj;
uniform mat4 mat_world;
uniform vec4 uv_coords;

out vec2 vertex_uv;

void main()
{
    vertex_uv = vec2(mix(uv_coords.x, uv_coords.y, vertexCoord0_in.x), mix(uv_coords.z, uv_coords.w, vertexCoord0_in.y));
    gl_Position = mat_view_proj * mat_world * vec4(vertexPosition_in, 1.0);
}
