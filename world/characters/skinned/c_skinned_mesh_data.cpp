#include "world/characters/skinned/c_skinned_mesh_data.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace
{

// A refusal: the reason travels up to serialise, which empties the record.
struct refusal
{
    std::string reason;
};

// Reads little-endian values; never past the end.
class cursor
{
public:
    explicit cursor(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    [[nodiscard]] std::size_t left() const { return m_bytes.size() - m_at; }

    void take(void* out, std::size_t n, const char* what)
    {
        if (n > left())
            throw refusal{std::string("the file ends inside ") + what};
        if (n == 0)
            return;
        std::memcpy(out, m_bytes.data() + m_at, n);
        m_at += n;
    }

    std::uint16_t u16(const char* what)
    {
        std::uint8_t b[2];
        take(b, 2, what);
        return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
    }

    std::uint32_t u32(const char* what)
    {
        std::uint8_t b[4];
        take(b, 4, what);
        return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
               (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    }

    float f32(const char* what)
    {
        const std::uint32_t bits = u32(what);
        float value = 0.0f;
        std::memcpy(&value, &bits, 4);
        if (!std::isfinite(value))
            throw refusal{std::string("a number of ") + what + " is not finite"};
        return value;
    }

    template <std::size_t N>
    void floats(std::array<float, N>& out, const char* what)
    {
        for (float& value : out)
            value = f32(what);
    }

    // A list count: at most the list limit, and at most what the bytes left could hold at the
    // entry's smallest size.
    std::uint32_t count(const char* what, std::size_t smallest_entry)
    {
        const std::uint32_t n = u32(what);
        if (n > c_skinned_mesh_data::max_list_count)
            throw refusal{std::string("the count of ") + what + " is above 32768"};
        if (n > left() / smallest_entry)
            throw refusal{std::string("the count of ") + what + " is more than the file holds"};
        return n;
    }

    std::string string(const char* what)
    {
        const std::uint16_t n = u16(what);
        if (n > c_skinned_mesh_data::max_string_bytes)
            throw refusal{std::string("a name of ") + what + " is longer than 8192 bytes"};
        std::string out(n, '\0');
        take(out.data(), n, what);
        return out;
    }

    std::vector<std::uint8_t> block(const char* what)
    {
        const std::uint32_t n = u32(what);
        if (n > left())
            throw refusal{std::string("a byte block of ") + what + " is longer than the file"};
        std::vector<std::uint8_t> out(n);
        take(out.data(), n, what);
        return out;
    }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_at = 0;
};

void read_part(cursor& in, c_skinned_mesh_data::part_record& part)
{
    part.reserved_value = in.u32("parts");
    part.render_kind = in.u32("parts");
    part.name = in.string("parts");
    part.vertex_bytes = in.block("parts");
    const std::uint32_t vertices = part.vertex_count();
    for (std::size_t i = 0; i < vertices; ++i)
    {
        for (std::size_t offset : {0u, 4u, 8u})
        {
            float value = 0.0f;
            std::memcpy(&value, part.vertex_bytes.data() + i * c_skinned_mesh_data::vertex_bytes + offset, 4);
            if (!std::isfinite(value))
                throw refusal{"a vertex position of parts is not finite"};
        }
    }
    const std::vector<std::uint8_t> index_bytes = in.block("parts");
    if (index_bytes.size() % 12 != 0)
        throw refusal{"a part's index count is not a multiple of 3"};
    part.indices.resize(index_bytes.size() / 4);
    for (std::size_t i = 0; i < part.indices.size(); ++i)
    {
        std::uint32_t index = 0;
        std::memcpy(&index, index_bytes.data() + i * 4, 4);
        if (index >= vertices || index > 65535)
            throw refusal{"a part's vertex index is past its vertices"};
        part.indices[i] = static_cast<std::uint16_t>(index);
    }
}

void read_bone(cursor& in, c_skinned_mesh_data::bone_record& bone)
{
    bone.name = in.string("bones");
    in.floats(bone.rotation, "bones");
    in.floats(bone.translation, "bones");
    bone.value = in.u32("bones");
    bone.children.resize(in.count("bone children", 4));
    for (std::uint32_t& child : bone.children)
        child = in.u32("bone children");
}

void read_transform_set(cursor& in, c_skinned_mesh_data::transform_set_record& set)
{
    set.name = in.string("transform sets");
    set.transforms.resize(in.count("transform sets", 48));
    for (std::array<float, 12>& transform : set.transforms)
        in.floats(transform, "transform sets");
}

void read_animation(cursor& in, c_skinned_mesh_data::animation_record& animation)
{
    animation.name = in.string("animations");
    // Bone, then two counts: 12 bytes at the least.
    animation.tracks.resize(in.count("tracks", 12));
    for (c_skinned_mesh_data::track_record& track : animation.tracks)
    {
        track.bone = in.u32("tracks");
        track.position_keys.resize(in.count("position keys", 14));
        for (c_skinned_mesh_data::position_key& key : track.position_keys)
        {
            key.frame = in.u16("position keys");
            in.floats(key.position, "position keys");
        }
        track.rotation_keys.resize(in.count("rotation keys", 18));
        for (c_skinned_mesh_data::rotation_key& key : track.rotation_keys)
        {
            key.frame = in.u16("rotation keys");
            in.floats(key.rotation, "rotation keys");
        }
    }
}

void read_bone_shape(cursor& in, c_skinned_mesh_data::bone_shape_record& shape)
{
    shape.bone = static_cast<std::int32_t>(in.u32("bone shapes"));
    in.floats(shape.rotation, "bone shapes");
    in.floats(shape.translation, "bone shapes");
    shape.radius = in.f32("bone shapes");
    shape.height = in.f32("bone shapes");
    in.floats(shape.joint_frame_1, "bone shapes");
    in.floats(shape.joint_frame_2, "bone shapes");
    shape.swing_limit = in.f32("bone shapes");
    shape.twist_limit = in.f32("bone shapes");
}

// Child lists form one tree below bone 0: indices in range, bone 0 nobody's child, one parent per
// bone, and no cycle (a bone with a parent that the walk from bone 0 never reaches sits in one).
void check_skeleton(const std::vector<c_skinned_mesh_data::bone_record>& bones)
{
    const std::size_t n = bones.size();
    std::vector<std::uint8_t> has_parent(n, 0);
    for (const c_skinned_mesh_data::bone_record& bone : bones)
    {
        for (std::uint32_t child : bone.children)
        {
            if (child >= n)
                throw refusal{"a bone's child index is out of range"};
            if (child == 0)
                throw refusal{"bone 0 is named as a child"};
            if (has_parent[child] != 0)
                throw refusal{"a bone has two parents"};
            has_parent[child] = 1;
        }
    }
    if (n == 0)
        return;
    std::vector<std::uint8_t> visited(n, 0);
    std::vector<std::uint32_t> stack{0};
    while (!stack.empty())
    {
        const std::uint32_t bone = stack.back();
        stack.pop_back();
        visited[bone] = 1;
        for (std::uint32_t child : bones[bone].children)
            stack.push_back(child);
    }
    for (std::size_t i = 0; i < n; ++i)
    {
        if (has_parent[i] != 0 && visited[i] == 0)
            throw refusal{"the bones' child lists hold a cycle"};
    }
}

void check_tracks(const c_skinned_mesh_data& data)
{
    const std::size_t bones = data.bones.size();
    for (const c_skinned_mesh_data::animation_record& animation : data.animations)
    {
        std::vector<std::uint8_t> seen(animation.tracks.size(), 0);
        for (const c_skinned_mesh_data::track_record& track : animation.tracks)
        {
            if (track.bone >= bones || track.bone >= animation.tracks.size())
                throw refusal{"a track names a bone outside the skeleton or its clip"};
            if (seen[track.bone] != 0)
                throw refusal{"a clip names one bone twice"};
            seen[track.bone] = 1;
        }
    }
}

template <typename T, typename F>
void read_list(cursor& in, std::vector<T>& list, const char* what, std::size_t smallest, F read)
{
    list.resize(in.count(what, smallest));
    for (T& entry : list)
        read(in, entry);
}

// Little-endian writing.
class output
{
public:
    std::vector<std::uint8_t> bytes;

    void u16(std::uint16_t value)
    {
        bytes.push_back(static_cast<std::uint8_t>(value));
        bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    }
    void u32(std::uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
    void f32(float value)
    {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        u32(bits);
    }
    template <std::size_t N>
    void floats(const std::array<float, N>& values)
    {
        for (float value : values)
            f32(value);
    }
    void string(const std::string& text)
    {
        u16(static_cast<std::uint16_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
    }
    void block(const std::uint8_t* data, std::size_t n)
    {
        u32(static_cast<std::uint32_t>(n));
        bytes.insert(bytes.end(), data, data + n);
    }
};

} // namespace

bool c_skinned_mesh_data::serialise(std::span<const std::uint8_t> bytes, std::string& reason)
{
    clear();
    try
    {
        cursor in(bytes);
        std::uint8_t header[8];
        in.take(header, sizeof(header), "the header");
        // Smallest entries: a part 4 + 4 + 2 + 4 + 4, a bone 2 + 48 + 4 + 4, a set 2 + 4, a clip 2 + 4.
        read_list(in, parts, "parts", 18, read_part);
        read_list(in, bones, "bones", 58, read_bone);
        read_list(in, transform_sets, "transform sets", 6, read_transform_set);
        read_list(in, animations, "animations", 6, read_animation);
        read_list(in, bone_shapes, "bone shapes", bone_shape_bytes, read_bone_shape);
        check_skeleton(bones);
        check_tracks(*this);
    }
    catch (const refusal& refused)
    {
        clear();
        reason = refused.reason;
        return false;
    }
    return true;
}

std::vector<std::uint8_t> c_skinned_mesh_data::write() const
{
    output out;
    for (char c : {'A', 'N', 'I', 'M'})
        out.bytes.push_back(static_cast<std::uint8_t>(c));
    out.u32(0);
    out.u32(static_cast<std::uint32_t>(parts.size()));
    for (const part_record& part : parts)
    {
        out.u32(part.reserved_value);
        out.u32(part.render_kind);
        out.string(part.name);
        out.block(part.vertex_bytes.data(), part.vertex_bytes.size());
        out.u32(static_cast<std::uint32_t>(part.indices.size() * 4));
        for (std::uint16_t index : part.indices)
            out.u32(index);
    }
    out.u32(static_cast<std::uint32_t>(bones.size()));
    for (const bone_record& bone : bones)
    {
        out.string(bone.name);
        out.floats(bone.rotation);
        out.floats(bone.translation);
        out.u32(bone.value);
        out.u32(static_cast<std::uint32_t>(bone.children.size()));
        for (std::uint32_t child : bone.children)
            out.u32(child);
    }
    out.u32(static_cast<std::uint32_t>(transform_sets.size()));
    for (const transform_set_record& set : transform_sets)
    {
        out.string(set.name);
        out.u32(static_cast<std::uint32_t>(set.transforms.size()));
        for (const std::array<float, 12>& transform : set.transforms)
            out.floats(transform);
    }
    out.u32(static_cast<std::uint32_t>(animations.size()));
    for (const animation_record& animation : animations)
    {
        out.string(animation.name);
        out.u32(static_cast<std::uint32_t>(animation.tracks.size()));
        for (const track_record& track : animation.tracks)
        {
            out.u32(track.bone);
            out.u32(static_cast<std::uint32_t>(track.position_keys.size()));
            for (const position_key& key : track.position_keys)
            {
                out.u16(key.frame);
                out.floats(key.position);
            }
            out.u32(static_cast<std::uint32_t>(track.rotation_keys.size()));
            for (const rotation_key& key : track.rotation_keys)
            {
                out.u16(key.frame);
                out.floats(key.rotation);
            }
        }
    }
    out.u32(static_cast<std::uint32_t>(bone_shapes.size()));
    for (const bone_shape_record& shape : bone_shapes)
    {
        out.u32(static_cast<std::uint32_t>(shape.bone));
        out.floats(shape.rotation);
        out.floats(shape.translation);
        out.f32(shape.radius);
        out.f32(shape.height);
        out.floats(shape.joint_frame_1);
        out.floats(shape.joint_frame_2);
        out.f32(shape.swing_limit);
        out.f32(shape.twist_limit);
    }
    return std::move(out.bytes);
}

void c_skinned_mesh_data::clear()
{
    parts.clear();
    bones.clear();
    transform_sets.clear();
    animations.clear();
    bone_shapes.clear();
}
