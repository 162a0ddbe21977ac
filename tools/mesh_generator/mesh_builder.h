#pragma once
// mesh_builder: gathers the parts of a generated ".mesh" (each part its own vertex array and index
// range) and makes the file's records with their bounds. Shared by the project's generators.

#include "engine/core/math/vx_vec_types.h"
#include "engine/platform/gpu/mesh_file.h"

#include <cstdint>
#include <string>
#include <vector>

// A vertex colour from its channels (red in the lowest byte, as the vertex formats read it).
[[nodiscard]] constexpr std::uint32_t mesh_colour(std::uint32_t r, std::uint32_t g, std::uint32_t b,
                                                  std::uint32_t a = 255)
{
    return r | (g << 8) | (b << 16) | (a << 24);
}

class mesh_builder
{
public:
    // Starts a part on the given layer; the vertices and triangles that follow belong to it.
    void begin_part(std::uint16_t layer = 0);

    // Adds a vertex to the current part and returns its index there.
    std::uint16_t vertex(const vx_vec3& position, std::uint32_t colour, const vx_vec3& normal);
    void triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c);

    // A face of its own vertices with its plane's normal; counter-clockwise seen from the side the
    // normal points to. The quad is a, b, c, d in order.
    void flat_triangle(const vx_vec3& a, const vx_vec3& b, const vx_vec3& c, std::uint32_t colour);
    void flat_quad(const vx_vec3& a, const vx_vec3& b, const vx_vec3& c, const vx_vec3& d,
                   std::uint32_t colour);

    // Turns every triangle made so far to run the other way round (b and c swapped).
    void reverse_winding();

    // The file's records: one vertex array and one sub-mesh per part, bounds from the part's vertices.
    [[nodiscard]] mesh_file finish() const;
    // Encodes finish() into the file at `path`; false when it cannot be written or the mesh has a
    // fault (mesh_file_fault, printed).
    [[nodiscard]] bool write(const std::string& path) const;

private:
    struct part
    {
        std::uint16_t layer = 0;
        std::vector<vx_vf_pos_clr_normal> vertices;
        std::vector<std::uint16_t> indices;
    };
    std::vector<part> m_parts;
};

// The unit normal of the triangle's plane (counter-clockwise a, b, c); zero for a degenerate one.
[[nodiscard]] vx_vec3 mesh_face_normal(const vx_vec3& a, const vx_vec3& b, const vx_vec3& c);

// Writes the bytes to the file; false when it cannot.
[[nodiscard]] bool mesh_builder_write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
