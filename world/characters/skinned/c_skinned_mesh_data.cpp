/*
 * Turns the bytes of a mesh file into the five record lists, or into a reason for refusing them.
 * One cursor moves forward through the bytes, and the read functions take their fields from it in
 * file order, since the format holds no offsets to jump by. Any check that fails throws a refusal,
 * which serialise alone catches and turns into a false return. Checks that need whole lists, on
 * the bone tree and on the tracks, run after the last list is read.
 */
#include "world/characters/skinned/c_skinned_mesh_data.h"

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <vector>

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
    // The cursor only views the bytes, so they have to outlive it.
    explicit cursor(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    // Each advance of m_at is checked against this value first, so m_at never passes the size and
    // the subtraction cannot wrap.
    [[nodiscard]] std::size_t left() const { return m_bytes.size() - m_at; }

    void take(void* out, std::size_t n, const char* what)
    {
        // Comparing with the bytes left, instead of adding n to m_at, leaves no sum that could
        // overflow.
        if (n > left())
            throw refusal{std::string("the file ends inside ") + what};
        // An empty block may have a null data pointer, which memcpy does not allow even for zero
        // bytes.
        if (n == 0)
            return;
        std::memcpy(out, m_bytes.data() + m_at, n);
        m_at += n;
    }

    std::uint16_t u16(const char* what)
    {
        std::uint8_t b[2];
        take(b, 2, what);
        // Built from single bytes, so the host's byte order does not matter: 34 12 in the file
        // gives 0x1234.
        return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
    }

    std::uint32_t u32(const char* what)
    {
        std::uint8_t b[4];
        take(b, 4, what);
        // The casts come before the shifts because a byte of 128 or more shifted by 24 would not
        // fit a signed int.
        return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
               (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    }

    float f32(const char* what)
    {
        const std::uint32_t bits = u32(what);
        float value = 0.0f;
        std::memcpy(&value, &bits, 4);
        // NaN and infinity stop here, so the matrices, keys and shape values read through f32 are
        // finite.
        if (!std::isfinite(value))
            throw refusal{std::string("a number of ") + what + " is not finite"};
        return value;
    }

    void floats(float* out, std::size_t n, const char* what)
    {
        for (std::size_t i = 0; i < n; ++i)
            out[i] = f32(what);
    }
    template <std::size_t N>
    void floats(float (&out)[N], const char* what)
    {
        floats(out, N, what);
    }

    // A list count: at most the list limit, and at most what the bytes left could hold at the
    // entry's smallest size.
    std::uint32_t count(const char* what, std::size_t smallest_entry)
    {
        const std::uint32_t n = u32(what);
        if (n > c_skinned_mesh_data::max_list_count)
            throw refusal{std::string("the count of ") + what + " is above 32768"};
        // With 100 bytes left and entries of at least 18 bytes, a count above 5 is refused before
        // anything is sized. Dividing avoids an overflowing product. smallest_entry must not be
        // zero, nor larger than the real minimum, or good files would be refused.
        if (n > left() / smallest_entry)
            throw refusal{std::string("the count of ") + what + " is more than the file holds"};
        return n;
    }

    void string(vx_string& out, const char* what)
    {
        const std::uint16_t n = u16(what);
        if (n > c_skinned_mesh_data::max_string_bytes)
            throw refusal{std::string("a name of ") + what + " is longer than 8192 bytes"};
        // The text is used straight from the byte span, without take, so its length has to be
        // tested here before the view is made.
        if (n > left())
            throw refusal{std::string("the file ends inside ") + what};
        out = vx_string(std::string_view(reinterpret_cast<const char*>(m_bytes.data() + m_at), n));
        m_at += n;
    }

    void block(vx_array<std::uint8_t>& out, const char* what)
    {
        const std::uint32_t n = u32(what);
        // The length is tested before set_count, so a false length cannot cause a large
        // allocation. Blocks have no list limit; the bytes left are their only bound.
        if (n > left())
            throw refusal{std::string("a byte block of ") + what + " is longer than the file"};
        out.set_count(n);
        take(out.data(), n, what);
    }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_at = 0;
};

void read_part(cursor& in, c_skinned_mesh_data::part_record& part)
{
    part.reserved_value = in.u32("parts");
    part.render_kind = in.u32("parts");
    in.string(part.name, "parts");
    in.block(part.vertex_bytes, "parts");
    const std::uint32_t vertices = c_skinned_mesh_data::vertex_count(part);
    for (std::uint32_t i = 0; i < vertices; ++i)
    {
        // Vertices arrive as a raw block and so bypass f32. Offsets 0, 4 and 8 are the position,
        // from which the part's bounds are later computed.
        for (std::uint32_t offset : {0u, 4u, 8u})
        {
            float value = 0.0f;
            std::memcpy(&value, part.vertex_bytes.data() + i * c_skinned_mesh_data::vertex_bytes + offset, 4);
            if (!std::isfinite(value))
                throw refusal{"a vertex position of parts is not finite"};
        }
    }
    // The file's 32-bit indices, narrowed to 16 bits in place of the block.
    const std::uint32_t index_bytes = in.u32("parts");
    if (index_bytes > in.left())
        throw refusal{"a byte block of parts is longer than the file"};
    // A triangle takes three 4-byte indices, 12 bytes. A block of 24 bytes holds 6 indices and
    // becomes 12 bytes once narrowed.
    if (index_bytes % 12 != 0)
        throw refusal{"a part's index count is not a multiple of 3"};
    part.index_bytes.set_count(index_bytes / 2);
    for (std::uint32_t i = 0; i < index_bytes / 4; ++i)
    {
        const std::uint32_t index = in.u32("parts");
        // The second test matters for parts of more than 65536 vertices: index 65536 would become
        // 0 when narrowed. A part without vertices can have no indices.
        if (index >= vertices || index > 65535)
            throw refusal{"a part's vertex index is past its vertices"};
        const auto narrow = static_cast<std::uint16_t>(index);
        // Stored in the host's byte order, which is also how index_at reads it back.
        std::memcpy(part.index_bytes.data() + i * 2, &narrow, 2);
    }
}

void read_bone(cursor& in, c_skinned_mesh_data::bone_record& bone)
{
    in.string(bone.name, "bones");
    in.floats(bone.rotation.m, "bones");
    in.floats(&bone.translation.x, 3, "bones");
    bone.value = in.u32("bones");
    // Child indices are stored as read; check_skeleton tests them once the whole bone list is in.
    bone.values.set_count(in.count("bone children", 4));
    for (std::uint32_t& child : bone.values)
        child = in.u32("bone children");
}

void read_transform_set(cursor& in, c_skinned_mesh_data::transform_set_record& set)
{
    in.string(set.name, "transform sets");
    // A transform is nine rotation floats and three translation floats, 48 bytes.
    set.transforms.set_count(in.count("transform sets", 48));
    for (skinned_mesh_transform& transform : set.transforms)
    {
        in.floats(transform.rotation.m, "transform sets");
        in.floats(&transform.translation.x, 3, "transform sets");
    }
}

void read_animation(cursor& in, c_skinned_mesh_data::animation_record& animation)
{
    in.string(animation.name, "animations");
    // Bone, then two counts: 12 bytes at the least.
    animation.channels.set_count(in.count("tracks", 12));
    for (c_skinned_mesh_data::track_record& track : animation.channels)
    {
        track.bone = in.u32("tracks");
        // A position key is a 2-byte frame and three floats, 14 bytes; a rotation key has four
        // floats and takes 18.
        track.positions.set_count(in.count("position keys", 14));
        for (c_skinned_mesh_data::position_key& key : track.positions)
        {
            key.frame = in.u16("position keys");
            in.floats(&key.position.x, 3, "position keys");
        }
        track.rotations.set_count(in.count("rotation keys", 18));
        for (c_skinned_mesh_data::rotation_key& key : track.rotations)
        {
            key.frame = in.u16("rotation keys");
            in.floats(&key.rotation.x, 4, "rotation keys");
        }
    }
}

void read_bone_shape(cursor& in, c_skinned_mesh_data::bone_shape_record& shape)
{
    // The stored bits are taken as signed, so 0xFFFFFFFF becomes -1. An index that names no bone
    // is not refused; the instance skips such a shape when it builds.
    shape.bone = static_cast<std::int32_t>(in.u32("bone shapes"));
    in.floats(shape.rotation.m, "bone shapes");
    in.floats(&shape.translation.x, 3, "bone shapes");
    shape.radius = in.f32("bone shapes");
    shape.height = in.f32("bone shapes");
    in.floats(shape.joint_frame_1.m, "bone shapes");
    in.floats(shape.joint_frame_2.m, "bone shapes");
    shape.swing_limit = in.f32("bone shapes");
    shape.twist_limit = in.f32("bone shapes");
}

// Child lists form one tree below bone 0: indices in range, no cycle (checked by a walk that marks
// the bones on its path, linear in the bones), one parent per bone, bone 0 nobody's child. Bones
// that no list reaches from bone 0 may hang below bones without a parent.
void check_skeleton(const vx_array<c_skinned_mesh_data::bone_record>& bones)
{
    const std::uint32_t n = bones.size();
    // Counts how often each bone is named as a child, so a bone listed twice by one parent also
    // counts as two.
    std::vector<std::uint32_t> parents(n, 0);
    for (const c_skinned_mesh_data::bone_record& bone : bones)
    {
        for (std::uint32_t child : bone.values)
        {
            // Tested for every list before the walk starts, since the walk uses child indices to
            // address its arrays unchecked.
            if (child >= n)
                throw refusal{"a bone's child index is out of range"};
            ++parents[child];
        }
    }
    // 0 not visited, 1 on the walk's path, 2 done.
    std::vector<std::uint8_t> state(n, 0);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> path;
    // The path is kept in a vector, not in recursive calls, so a chain of 32768 bones cannot
    // exhaust the call stack.
    const auto walk = [&](std::uint32_t start)
    {
        state[start] = 1;
        path.emplace_back(start, 0);
        while (!path.empty())
        {
            // Both names refer into path, so they must not be used after the emplace_back below,
            // which can move the storage.
            auto& [bone, next] = path.back();
            const vx_array<std::uint32_t>& children = bones.at(bone).values;
            if (next == children.size())
            {
                state[bone] = 2;
                path.pop_back();
                continue;
            }
            const std::uint32_t child = children.at(next++);
            // Happens when a later walk, from a parentless bone, names bone 0 after its own tree
            // is done. If a bone below bone 0 names it, bone 0 is still on the path and the cycle
            // test catches it.
            if (child == 0 && state[0] == 2)
                throw refusal{"bone 0 is named as a child"};
            if (state[child] == 1)
                throw refusal{"the bones' child lists hold a cycle"};
            if (state[child] == 2)
                throw refusal{"a bone has two parents"};
            state[child] = 1;
            path.emplace_back(child, 0);
        }
    };
    for (std::uint32_t i = 0; i < n; ++i)
    {
        // Bone 0 is walked first even if some list names it; the other walks start at parentless
        // bones.
        if (state[i] == 0 && (i == 0 || parents[i] == 0))
            walk(i);
    }
    for (std::uint32_t i = 0; i < n; ++i)
    {
        // Covers bones that no walk reached: if bone 1 lists 2, and bone 2 lists 1, 3 and 3, this
        // gives the reason before the cycle test does.
        if (parents[i] > 1)
            throw refusal{"a bone has two parents"};
    }
    for (std::uint32_t i = 0; i < n; ++i)
    {
        // An unvisited bone has a parent that is unvisited too, and following parents through a
        // finite list must come round again, as when 1 lists 2 and 2 lists 1.
        if (state[i] == 0)
            throw refusal{"the bones' child lists hold a cycle"};
    }
    // An empty skeleton is accepted, and the first test keeps parents[0] from being read then.
    if (n != 0 && parents[0] != 0)
        throw refusal{"bone 0 is named as a child"};
}

void check_tracks(const c_skinned_mesh_data& data)
{
    const std::size_t bones = data.bones.size();
    for (const c_skinned_mesh_data::animation_record& animation : data.animations)
    {
        std::vector<std::uint8_t> seen(animation.channels.size(), 0);
        for (const c_skinned_mesh_data::track_record& track : animation.channels)
        {
            // The instance uses the bone index as the slot in the clip's track list. With the
            // duplicate test below, a clip of 3 tracks must name bones 0, 1 and 2, in any order.
            if (track.bone >= bones || track.bone >= animation.channels.size())
                throw refusal{"a track names a bone outside the skeleton or its clip"};
            if (seen[track.bone] != 0)
                throw refusal{"a clip names one bone twice"};
            seen[track.bone] = 1;
        }
    }
}

template <typename T, typename F>
void read_list(cursor& in, vx_array<T>& list, const char* what, std::size_t smallest, F read)
{
    list.set_count(in.count(what, smallest));
    for (T& entry : list)
        read(in, entry);
}

} // namespace

bool c_skinned_mesh_data::serialise(std::span<const std::uint8_t> bytes, std::string& reason)
{
    clear();
    try
    {
        cursor in(bytes);
        std::uint8_t header[8];
        // The header bytes are read only to move the cursor past them; a file of fewer than 8
        // bytes ends here.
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

std::uint16_t c_skinned_mesh_data::index_at(const part_record& part, std::uint32_t i)
{
    std::uint16_t index = 0;
    // i must be below index_count. Copying the bytes avoids reading a 16-bit value through a byte
    // pointer, and the wider type keeps i * 2 from wrapping.
    std::memcpy(&index, part.index_bytes.data() + std::size_t{i} * 2, 2);
    return index;
}

void c_skinned_mesh_data::clear()
{
    parts.destroy();
    bones.destroy();
    transform_sets.destroy();
    animations.destroy();
    bone_shapes.destroy();
}
