/*
 * Converts meshes between a packed binary layout and arrays in memory, and checks that the arrays
 * fit together. Parsing hands one cursor through the section readers in file order (vertex arrays,
 * indices, sub-meshes), and a cut file leaves the pieces read before the cut. Parsing does not
 * check indices or bounds, so a caller runs the validity or fault check before relying on them.
 * Return values differ in sense: reading a file and encoding give true on failure, while the
 * validity check gives true for a good sub-mesh.
 */
#include "engine/platform/gpu/mesh_file.h"

#include "engine/core/data_file.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace
{

// Cursor over the file's bytes; knows how many are left.
class mesh_cursor
{
public:
    explicit mesh_cursor(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    [[nodiscard]] std::size_t left() const { return m_bytes.size() - m_position; }

    // The value when its bytes are all there; otherwise 0 and the position stays.
    template <typename T>
    T take()
    {
        T value{};
        if (left() >= sizeof(T))
        {
            // Copied rather than read through a cast pointer, since a value may start at any byte
            // of the file.
            std::memcpy(&value, m_bytes.data() + m_position, sizeof(T));
            m_position += sizeof(T);
        }
        return value;
    }

    // Copies n bytes when they are all there.
    bool copy(void* out, std::size_t n)
    {
        if (left() < n)
        {
            return false;
        }
        // An empty array may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (n != 0)
        {
            std::memcpy(out, m_bytes.data() + m_position, n);
        }
        m_position += n;
        return true;
    }

    bool skip(std::size_t n)
    {
        if (left() < n)
        {
            return false;
        }
        m_position += n;
        return true;
    }

    // A u16 length and that many bytes; false when either is cut.
    bool skip_string()
    {
        std::uint16_t length = 0;
        return copy(&length, sizeof length) && skip(length);
    }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_position = 0;
};

// Vertices are copied to and from the file as whole blocks, so the struct's size is part of the
// file layout.
static_assert(sizeof(vx_vf_pos_clr_normal) == 28);

// Bytes of a sub-mesh record up to and including its bounds.
constexpr std::size_t sub_mesh_head_size = 4 + 4 + 2 + 2 + 24;
constexpr std::size_t vertex_array_head_size = 2 + 4;

// Returns false at the first array that is cut; the arrays before it stay in the mesh.
bool read_vertex_arrays(mesh_cursor& cursor, std::uint16_t count, mesh_file& mesh)
{
    for (std::uint32_t a = 0; a < count; ++a)
    {
        if (cursor.left() < vertex_array_head_size)
        {
            return false;
        }
        const auto n = cursor.take<std::uint16_t>();
        const auto tag = cursor.take<std::uint32_t>();
        const std::size_t bytes = std::size_t{n} * sizeof(vx_vf_pos_clr_normal);
        // Checked before the array is added, so a count larger than the file allocates nothing and
        // leaves no half-filled array. Three vertices need 84 bytes.
        if (cursor.left() < bytes)
        {
            return false;
        }
        mesh_file_vertex_array& array = mesh.vertex_arrays.emplace_back();
        array.format_tag = tag;
        array.vertices.set_count(n);
        cursor.copy(array.vertices.data(), bytes);
    }
    return true;
}

// When the count itself is cut, take gives 0 and this succeeds with no indices.
bool read_indices(mesh_cursor& cursor, mesh_file& mesh)
{
    const auto m = cursor.take<std::uint32_t>();
    // Widened first, because doubling a large 32-bit count would wrap and pass the check below.
    const std::uint64_t bytes = std::uint64_t{m} * 2;
    if (cursor.left() < bytes)
    {
        return false;
    }
    mesh.indices.set_count(m);
    cursor.copy(mesh.indices.data(), static_cast<std::size_t>(bytes));
    return true;
}

void read_sub_meshes(mesh_cursor& cursor, mesh_file& mesh)
{
    const auto s = cursor.take<std::uint16_t>();
    // The head check covers all 40 bytes taken below, so none of those values can silently become
    // 0. A count larger than the file holds just ends the loop.
    for (std::uint32_t i = 0; i < s && cursor.left() >= sub_mesh_head_size; ++i)
    {
        mesh_file_sub_mesh& sub_mesh = mesh.sub_meshes.emplace_back();
        sub_mesh.first_index = cursor.take<std::uint32_t>();
        sub_mesh.index_count = cursor.take<std::uint32_t>();
        sub_mesh.vertex_array = cursor.take<std::uint16_t>();
        sub_mesh.layer = cursor.take<std::uint16_t>();
        for (int axis = 0; axis < 3; ++axis)
        {
            sub_mesh.bounds_min[axis] = cursor.take<float>();
        }
        for (int axis = 0; axis < 3; ++axis)
        {
            sub_mesh.bounds_max[axis] = cursor.take<float>();
        }
        // The tail is stepped over, not stored. If it is cut, the sub-mesh just added stays and
        // reading ends.
        if (!cursor.skip_string() || !cursor.skip_string() || !cursor.skip(12))
        {
            return;
        }
    }
}

} // namespace

// Replaces whatever the mesh held. Empty input reads every count as 0 and leaves the mesh empty.
void mesh_file_parse(mesh_file& mesh, std::span<const std::uint8_t> bytes)
{
    mesh.vertex_arrays.destroy();
    mesh.indices.destroy();
    mesh.sub_meshes.destroy();

    mesh_cursor cursor(bytes);
    // The first six bytes are passed over without being compared with anything.
    cursor.take<std::uint32_t>();
    cursor.take<std::uint16_t>();
    const auto array_count = cursor.take<std::uint16_t>();
    if (!read_vertex_arrays(cursor, array_count, mesh) || !read_indices(cursor, mesh))
    {
        return;
    }
    read_sub_meshes(cursor, mesh);
}

// Returns true when the file cannot be read, leaving the mesh as it was. A file that was read but
// is cut still returns false, so the mesh's contents have to be checked separately.
bool mesh_file_read(mesh_file& mesh, vx_fair_mutex& file_lock, vx_string path)
{
    vx_array<std::uint8_t> bytes;
    if (read_data_file(file_lock, data_location_rom, std::move(path), bytes))
    {
        return true;
    }
    mesh_file_parse(mesh, {bytes.data(), bytes.size()});
    return false;
}

namespace
{

// Appends the value's raw bytes, the counterpart of the cursor's take. The type of the argument
// decides how many bytes are written, so it must match the type the parser takes.
template <typename T>
void put(std::vector<std::uint8_t>& out, const T& value)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

} // namespace

// Returns true, with the output empty, when a count does not fit its 16-bit field. The strings and
// last 12 bytes that parsing skips are not in the mesh, so a file parsed and encoded again loses
// them.
bool mesh_file_encode(const mesh_file& mesh, std::vector<std::uint8_t>& out)
{
    out.clear();
    constexpr std::uint32_t most = 0xFFFF;
    if (mesh.vertex_arrays.size() > most || mesh.sub_meshes.size() > most)
    {
        return true;
    }
    out.insert(out.end(), {'M', 'E', 'S', 'H'});
    put(out, std::uint16_t{0});
    put(out, static_cast<std::uint16_t>(mesh.vertex_arrays.size()));
    for (const mesh_file_vertex_array& array : mesh.vertex_arrays)
    {
        if (array.vertices.size() > most)
        {
            out.clear();
            return true;
        }
        put(out, static_cast<std::uint16_t>(array.vertices.size()));
        put(out, array.format_tag);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(array.vertices.data());
        out.insert(out.end(), bytes,
                   bytes + std::size_t{array.vertices.size()} * sizeof(vx_vf_pos_clr_normal));
    }
    // Written at the width of the size's own type; read_indices takes four bytes here.
    put(out, mesh.indices.size());
    for (const std::uint16_t index : mesh.indices)
    {
        put(out, index);
    }
    put(out, static_cast<std::uint16_t>(mesh.sub_meshes.size()));
    for (const mesh_file_sub_mesh& sub_mesh : mesh.sub_meshes)
    {
        put(out, sub_mesh.first_index);
        put(out, sub_mesh.index_count);
        put(out, sub_mesh.vertex_array);
        put(out, sub_mesh.layer);
        for (const vx_vec3* bound : {&sub_mesh.bounds_min, &sub_mesh.bounds_max})
        {
            for (int axis = 0; axis < 3; ++axis)
            {
                put(out, (*bound)[axis]);
            }
        }
        // Two empty strings and the three 4-byte values.
        out.insert(out.end(), 4 + 12, std::uint8_t{0});
    }
    return false;
}

// Checks the index range, the vertex array number and each index used. An empty range passes if it
// starts no later than the end of the indices and its vertex array exists.
bool mesh_file_sub_mesh_valid(const mesh_file& mesh, const mesh_file_sub_mesh& sub_mesh)
{
    // The sum is 64-bit: a first index of 0xFFFFFFFF with a count of 2 would wrap to 1 in 32 bits
    // and pass.
    if (std::uint64_t{sub_mesh.first_index} + sub_mesh.index_count > mesh.indices.size() ||
        sub_mesh.vertex_array >= mesh.vertex_arrays.size())
    {
        return false;
    }
    const std::uint32_t vertex_count = mesh.vertex_arrays.at(sub_mesh.vertex_array).vertices.size();
    for (std::uint32_t i = 0; i < sub_mesh.index_count; ++i)
    {
        if (mesh.indices.at(sub_mesh.first_index + i) >= vertex_count)
        {
            return false;
        }
    }
    return true;
}

namespace
{

bool finite(const vx_vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Points on a bound count as inside, with no tolerance. A NaN fails both comparisons and would
// pass as inside, so callers test for finite values first.
bool inside(const vx_vec3& p, const mesh_file_sub_mesh& sub_mesh)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        if (p[axis] < sub_mesh.bounds_min[axis] || p[axis] > sub_mesh.bounds_max[axis])
        {
            return false;
        }
    }
    return true;
}

// Gives the first fault found, or an empty string. The range check must stay first, because the
// vertex loop looks up indices and vertices by the numbers it has verified.
std::string sub_mesh_fault(const mesh_file& mesh, const mesh_file_sub_mesh& sub_mesh)
{
    if (!mesh_file_sub_mesh_valid(mesh, sub_mesh))
    {
        return "its ranges leave the arrays";
    }
    if (sub_mesh.index_count % 3 != 0)
    {
        return "its index count is not whole triangles";
    }
    if (!finite(sub_mesh.bounds_min) || !finite(sub_mesh.bounds_max))
    {
        return "its bounds are not finite";
    }
    const vx_array<vx_vf_pos_clr_normal>& vertices = mesh.vertex_arrays.at(sub_mesh.vertex_array).vertices;
    for (std::uint32_t i = 0; i < sub_mesh.index_count; ++i)
    {
        const vx_vf_pos_clr_normal& v = vertices.at(mesh.indices.at(sub_mesh.first_index + i));
        if (!finite(v.position) || !finite(v.normal))
        {
            return "a vertex is not finite";
        }
        if (!inside(v.position, sub_mesh))
        {
            return "a vertex lies outside its bounds";
        }
    }
    return {};
}

} // namespace

// Stops at the first faulty sub-mesh, numbered from 0, as in "sub-mesh 2: a vertex is not finite".
// Vertices that no sub-mesh refers to are not examined.
std::string mesh_file_fault(const mesh_file& mesh)
{
    if (mesh.sub_meshes.empty())
    {
        return "no sub-mesh";
    }
    for (std::uint32_t i = 0; i < mesh.sub_meshes.size(); ++i)
    {
        const std::string fault = sub_mesh_fault(mesh, mesh.sub_meshes.at(i));
        if (!fault.empty())
        {
            return "sub-mesh " + std::to_string(i) + ": " + fault;
        }
    }
    return {};
}
