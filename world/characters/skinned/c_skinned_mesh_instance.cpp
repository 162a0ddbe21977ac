/*
 * Turns a mesh record into the form used for drawing and posing: parts with geometry handles and
 * bounds, bones with inverse binds, and clips with tracks in bone order. load reads the file and
 * passes its bytes to build, which parses them and then empties the record into the members. Parts
 * come first, because replacing them can release older state; bones follow, then transform sets
 * and clips, and finally the bone references are looked up again. Colour mappings are applied to
 * the vertex bytes during a build, so they have to be set before it.
 */
#include "world/characters/skinned/c_skinned_mesh_instance.h"
#include "engine/core/math/vx_mat.h"

#include "engine/core/data_file.h"
#include "engine/core/rate_limited_log.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "world/characters/skinned/c_skinned_mesh_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

namespace
{

char fold(char c)
{
    // Folds ASCII letters only and does not depend on the locale; other bytes stay as they are.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool names_match(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal is given no end for b and would otherwise
    // read past a shorter name.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return fold(x) == fold(y); });
}

// Rotation columns and translation, fourth row 0, 0, 0, 1.
vx_mat4 matrix_of(const vx_mat3& rotation, const vx_vec3& translation)
{
    vx_mat4 out;
    out.set_rotation(rotation);
    out.set_translation(translation);
    return out;
}

// A determinant that is zero or not finite has no usable inverse.
bool invertible(const vx_mat4& m)
{
    // Double precision keeps a small determinant from vanishing: a uniform scale of 1e-16 gives
    // 1e-48, which a float would round to zero.
    const auto e = [&](int row, int col) { return static_cast<double>(m.at(row, col)); };
    double det = 0.0;
    for (int col = 0; col < 4; ++col)
    {
        // Expansion along the first row with 3x3 minors.
        int c[3];
        // Collects the three columns other than col, so col 1 gives 0, 2 and 3.
        for (int k = 0, j = 0; k < 4; ++k)
        {
            if (k != col)
                c[j++] = k;
        }
        const double minor = e(1, c[0]) * (e(2, c[1]) * e(3, c[2]) - e(2, c[2]) * e(3, c[1])) -
                             e(1, c[1]) * (e(2, c[0]) * e(3, c[2]) - e(2, c[2]) * e(3, c[0])) +
                             e(1, c[2]) * (e(2, c[0]) * e(3, c[1]) - e(2, c[1]) * e(3, c[0]));
        det += ((col % 2 == 0) ? 1.0 : -1.0) * e(0, col) * minor;
    }
    return std::isfinite(det) && det != 0.0;
}

} // namespace

bool c_skinned_mesh_instance::load(vx_fair_mutex& file_lock, c_resource_manager_deferred* resources,
                                   const vx_string& path, std::string& reason)
{
    // Cleared before anything can fail, so each early return leaves the instance marked as not
    // loaded.
    m_is_loaded = false;
    vx_array<std::uint8_t> bytes;
    vx_string full("data/");
    full.append(path);
    // A true result is treated as failure here.
    if (read_data_file(file_lock, data_location_rom, full, bytes))
    {
        reason = "the file cannot be read";
        return false;
    }
    if (!build(resources, {bytes.data(), bytes.size()}, reason))
        return false;
    // Set only after a successful build, so after a failed load it still holds the earlier path.
    m_path = path;
    return true;
}

bool c_skinned_mesh_instance::build(c_resource_manager_deferred* resources,
                                    std::span<const std::uint8_t> bytes, std::string& reason)
{
    m_is_loaded = false;
    c_skinned_mesh_data data;
    // A refused file returns before the parts, bones and clips are touched; those of an earlier
    // mesh stay, but are no longer marked as loaded.
    if (!data.serialise(bytes, reason))
        return false;
    build(resources, data);
    return true;
}

// Expects a record that serialise has accepted, since child and track indices are used here
// without another check. The record is used up: key lists and child lists are moved out of it, and
// it ends empty.
void c_skinned_mesh_instance::build(c_resource_manager_deferred* resources, c_skinned_mesh_data& data)
{
    m_is_loaded = true;
    build_parts(resources, data);
    build_bones(data);

    // Filled only after build_parts, which may call release, and release destroys the transform
    // sets.
    m_transform_sets.set_count(data.transform_sets.size());
    for (std::uint32_t i = 0; i < data.transform_sets.size(); ++i)
    {
        const skinned_mesh_pose& source = data.transform_sets.at(i);
        transform_set& target = m_transform_sets.at(i);
        target.name = source.name;
        target.transforms.set_count(source.transforms.size());
        for (std::uint32_t t = 0; t < source.transforms.size(); ++t)
            target.transforms.at(t) =
                matrix_of(source.transforms.at(t).rotation, source.transforms.at(t).translation);
    }

    // A fresh list: clips of an earlier file never mix with these.
    m_animations.destroy();
    m_animations.set_count(data.animations.size());
    for (std::uint32_t i = 0; i < data.animations.size(); ++i)
    {
        skinned_mesh_animation& source = data.animations.at(i);
        animation& target = m_animations.at(i);
        target.name = source.name;
        target.tracks.set_count(source.channels.size());
        for (skinned_mesh_channel& channel : source.channels)
        {
            // The reader checked that every bone is below the track count and named once.
            track& slot = target.tracks.at(channel.bone);
            // Slots are indexed by bone, whatever the order in the file: the channel for bone 5
            // goes to slot 5.
            slot.bone = channel.bone;
            slot.position_keys = std::move(channel.positions);
            slot.rotation_keys = std::move(channel.rotations);
        }
        // Built from the finished tracks, so it has to wait until every slot is filled.
        target.keys.build(target.tracks);
    }

    // References outlive a rebuild, and their indices belong to the previous skeleton until they
    // are looked up again.
    resolve_bone_references();
    data.clear();
}

void c_skinned_mesh_instance::build_parts(c_resource_manager_deferred* resources, c_skinned_mesh_data& data)
{
    // With an equal part count the handles are kept and their geometry is updated in place.
    if (m_parts.size() != data.parts.size())
    {
        // The list is made anew: the old parts' geometry goes first, so none is left behind.
        release(resources);
        // release has just cleared the flag that build set.
        m_is_loaded = true;
        m_parts.set_count(data.parts.size());
    }
    constexpr double largest = std::numeric_limits<double>::max();
    // The box starts inside out, so the first vertex replaces both corners. A part without
    // vertices keeps this inverted box, and merging it leaves the mesh bounds unchanged.
    m_bounds_min = {largest, largest, largest};
    m_bounds_max = {-largest, -largest, -largest};
    for (std::uint32_t i = 0; i < data.parts.size(); ++i)
    {
        skinned_mesh_part& source = data.parts.at(i);
        part& target = m_parts.at(i);
        // A kept handle is reused. Without a manager the handle stays empty, and only the CPU-side
        // data is built.
        if (target.handle.empty() && resources != nullptr)
            resources->create_geometry(target.handle);
        const std::uint32_t vertices = c_skinned_mesh_data::vertex_count(source);
        const std::uint32_t indices = c_skinned_mesh_data::index_count(source);
        target.bounds_min = {largest, largest, largest};
        target.bounds_max = {-largest, -largest, -largest};
        std::uint8_t* vertex = source.vertex_bytes.data();
        for (std::uint32_t v = 0; v < vertices; ++v, vertex += vertex_stride)
        {
            float position[3];
            std::memcpy(position, vertex, sizeof(position));
            target.bounds_min = {std::min(target.bounds_min.x, double{position[0]}),
                                 std::min(target.bounds_min.y, double{position[1]}),
                                 std::min(target.bounds_min.z, double{position[2]})};
            target.bounds_max = {std::max(target.bounds_max.x, double{position[0]}),
                                 std::max(target.bounds_max.y, double{position[1]}),
                                 std::max(target.bounds_max.z, double{position[2]})};
            for (const colour_mapping& mapping : m_colour_map)
            {
                const std::uint8_t key[4] = {mapping.key.r, mapping.key.g, mapping.key.b, mapping.key.a};
                // The colour sits at byte 12, right after the three position floats.
                if (std::memcmp(vertex + 12, key, 4) == 0)
                {
                    const std::uint8_t value[4] = {mapping.value.r, mapping.value.g, mapping.value.b,
                                                   mapping.value.a};
                    std::memcpy(vertex + 12, value, 4);
                    // Stops at the first match so a replaced colour is not mapped again: with red
                    // to blue and blue to green, a red vertex ends blue.
                    break;
                }
            }
        }
        if (!target.handle.empty())
        {
            // The record's blocks are handed over whole: the record is discarded after the build.
            c_resource_manager_deferred* manager =
                target.handle.manager != nullptr ? target.handle.manager : resources;
            // Recolouring works in place on this block, so it has to be finished before the block
            // is handed over. A handle's own manager is preferred to the one passed in.
            manager->queue_update_geometry_vertex_bytes(target.handle, source.vertex_bytes, vertices,
                                                        vertex_stride);
            manager->queue_update_geometry_indices(target.handle, source.index_bytes, indices);
        }
        // Keeps the low 16 bits: 0x00010002 becomes 2.
        target.render_kind = static_cast<std::uint16_t>(source.render_kind & 0xFFFFu);
        target.vertex_count = vertices;
        target.triangle_count = indices / 3;
        m_bounds_min = {std::min(m_bounds_min.x, target.bounds_min.x),
                        std::min(m_bounds_min.y, target.bounds_min.y),
                        std::min(m_bounds_min.z, target.bounds_min.z)};
        m_bounds_max = {std::max(m_bounds_max.x, target.bounds_max.x),
                        std::max(m_bounds_max.y, target.bounds_max.y),
                        std::max(m_bounds_max.z, target.bounds_max.z)};
    }
}

void c_skinned_mesh_instance::build_bones(c_skinned_mesh_data& data)
{
    const std::uint32_t count = data.bones.size();
    // Starting from new entries keeps parents and shapes of an earlier skeleton from carrying
    // over.
    m_bones.destroy();
    m_bones.set_count(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        skinned_mesh_data_entry& source = data.bones.at(i);
        bone& target = m_bones.at(i);
        target.name = source.name;
        target.bind = matrix_of(source.rotation, source.translation);
        target.value = source.value;
        target.children = std::move(source.values);
    }
    // Parent links are derived from the child lists. The reader allows one parent per bone, so no
    // link is overwritten, and a bone in no list keeps the value it was created with.
    for (std::uint32_t i = 0; i < count; ++i)
    {
        for (std::uint32_t child : m_bones.at(i).children)
            m_bones.at(child).parent = static_cast<std::int32_t>(i);
    }
    // Shapes naming no bone match none; of several naming one bone the last wins.
    for (const skinned_mesh_joint& shape : data.bone_shapes)
    {
        if (shape.bone < 0 || static_cast<std::uint32_t>(shape.bone) >= count)
            continue;
        bone& target = m_bones.at(static_cast<std::uint32_t>(shape.bone));
        target.has_shape = true;
        vx_mat4d transform;
        transform.set_rotation(shape.rotation);
        transform.set_translation(vx_vec3d{shape.translation.x, shape.translation.y, shape.translation.z});
        target.shape_transform = transform;
        target.shape_radius = shape.radius;
        target.shape_height = shape.height;
        target.joint_frame_1 = shape.joint_frame_1;
        target.joint_frame_2 = shape.joint_frame_2;
        target.swing_limit = shape.swing_limit;
        target.twist_limit = shape.twist_limit;
    }

    // Needs the parent links set above, and supplies the order and tree size used by the inverse
    // bind loop below.
    build_walk_order();
    // Holds the bind matrices by element, not by bone: twelve runs of count floats each. With 32
    // bones, element 3 of bone 5 is at 3 * 32 + 5 = 101.
    m_bind_rows.assign(static_cast<std::size_t>(count) * 12, 0.0f);
    for (std::uint32_t b = 0; b < count; ++b)
    {
        // Maps 0 to 11 onto matrix elements 0-2, 4-6, 8-10 and 12-14, leaving out every fourth
        // one: j = 11 gives 3 * 4 + 2 = 14.
        for (std::uint32_t j = 0; j < 12; ++j)
            m_bind_rows[j * count + b] = m_bones.at(b).bind[static_cast<int>((j / 3) * 4 + j % 3)];
    }
    // Inverse bind over bone 0's tree: world bind = parent's world bind x bind.
    m_degenerate_bones = 0;
    // An empty skeleton has no m_walk_size[0] to read.
    if (count == 0)
        return;
    std::vector<vx_mat4> world(count);
    // Bone 0 is walked first, so its tree fills the first m_walk_size[0] places, and each parent's
    // world matrix is ready before its children need it. Bones outside that tree get no inverse
    // here.
    for (std::uint32_t k = 0; k < m_walk_size[0]; ++k)
    {
        const std::uint32_t b = m_walk_order[k];
        bone& target = m_bones.at(b);
        world[b] = b == 0 ? target.bind
                          : vx_mat4_multiply(world[static_cast<std::uint32_t>(target.parent)], target.bind);
        if (invertible(world[b]))
        {
            target.inverse_bind = world[b].inverse();
        }
        else
        {
            // The bone keeps the inverse bind it was created with and is only counted, so one
            // message covers the whole mesh.
            ++m_degenerate_bones;
        }
    }
    if (m_degenerate_bones != 0)
    {
        (void)console_rate_limited_log().write(
            "skinned mesh bones", "[WARNING] skinned mesh: " + std::to_string(m_degenerate_bones) +
                                      " bones without an inverse bind, identity used");
    }
}

// Lays the bones out so that each parent comes before its children and every subtree is one
// unbroken run. If bone 0 has children 1 and 2, and bone 1 has child 3, the order is 0, 1, 3, 2.
// It has to run again whenever the child lists or parent links change.
void c_skinned_mesh_instance::build_walk_order()
{
    const std::uint32_t count = m_bones.size();
    m_walk_order.clear();
    m_walk_order.reserve(count);
    m_walk_position.assign(count, 0);
    m_walk_size.assign(count, 0);
    // Pre-order with an explicit stack: children pushed last-first so the first is visited first.
    std::vector<std::uint32_t> stack;
    const auto walk = [&](std::uint32_t start)
    {
        stack.push_back(start);
        while (!stack.empty())
        {
            const std::uint32_t b = stack.back();
            stack.pop_back();
            // The inverse of m_walk_order: looking up the order at a bone's position gives the
            // bone back.
            m_walk_position[b] = static_cast<std::uint32_t>(m_walk_order.size());
            m_walk_order.push_back(b);
            const vx_array<std::uint32_t>& children = m_bones.at(b).children;
            // Testing before the decrement lets an unsigned counter reach 0 without wrapping, and
            // skips an empty list.
            for (std::uint32_t c = children.size(); c-- > 0;)
                stack.push_back(children.at(c));
        }
    };
    for (std::uint32_t b = 0; b < count; ++b)
    {
        // Bones without a parent start walks of their own, so their trees follow bone 0's in the
        // order.
        if (b == 0 || m_bones.at(b).parent < 0)
            walk(b);
    }
    // Subtree sizes: children come after their parent, so a backward pass adds each to its parent.
    for (std::uint32_t k = static_cast<std::uint32_t>(m_walk_order.size()); k-- > 0;)
    {
        const std::uint32_t b = m_walk_order[k];
        // For the order 0, 1, 3, 2 the sizes become 1 for bones 3 and 2, 2 for bone 1 and 4 for
        // bone 0. A bone's subtree is then the run of that length starting at its position.
        m_walk_size[b] += 1;
        const std::int32_t parent = m_bones.at(b).parent;
        if (parent >= 0 && b != 0)
            m_walk_size[static_cast<std::uint32_t>(parent)] += m_walk_size[b];
    }
    m_walk_parent.assign(m_walk_order.size(), 0);
    // Indexed by walk position but holds a bone index. A bone without a parent gets 0, the same
    // value as a child of bone 0, so this list alone cannot tell them apart.
    for (std::uint32_t k = 0; k < m_walk_order.size(); ++k)
        m_walk_parent[k] = static_cast<std::uint32_t>(std::max(m_bones.at(m_walk_order[k]).parent, 0));
}

// Gives up the geometry and the transform sets but keeps the part list, bones and clips. Handles
// go to the manager they belong to, or to the one passed in if they name none; with neither, the
// handle is just cleared.
void c_skinned_mesh_instance::release(c_resource_manager_deferred* resources)
{
    for (part& each : m_parts)
    {
        if (each.handle.empty())
            continue;
        c_resource_manager_deferred* manager =
            each.handle.manager != nullptr ? each.handle.manager : resources;
        if (manager != nullptr)
            manager->queue_destroy_object(each.handle);
        else
            each.handle.clear();
    }
    m_transform_sets.destroy();
    m_is_loaded = false;
}

// Empties the lists without queueing any geometry for destruction. release finds the handles
// through the part list, so it has to be called before this.
void c_skinned_mesh_instance::destroy()
{
    m_parts.destroy();
    m_bone_references.destroy();
    m_colour_map.destroy();
    m_animations.destroy();
    m_transform_sets.destroy();
    m_bones.destroy();
    m_walk_order.clear();
    m_walk_position.clear();
    m_walk_size.clear();
    m_walk_parent.clear();
    m_bind_rows.clear();
    m_is_loaded = false;
}

// Keeps at most one entry per key. Giving an existing key itself as the value removes its entry.
// Vertices already built do not change until the next build.
void c_skinned_mesh_instance::set_colour_mapping(const vx_color& key, const vx_color& value)
{
    for (std::uint32_t i = 0; i < m_colour_map.size(); ++i)
    {
        colour_mapping& mapping = m_colour_map.at(i);
        if (mapping.key != key)
            continue;
        if (value != key)
            mapping.value = value;
        else
            m_colour_map.erase_at(i);
        return;
    }
    m_colour_map.push_back({key, value});
}

// The list owns the reference, and the returned pointer stays usable while the list holds it,
// because growing the list moves only the owning pointers. It may be called before a mesh is
// built; the index is then 0 until a build looks it up.
c_skinned_mesh_instance::bone_reference* c_skinned_mesh_instance::add_bone_reference(vx_string name)
{
    bone_reference* reference = m_bone_references.push_back(vx_make_owned<bone_reference>()).get();
    reference->name = std::move(name);
    resolve_bone_references();
    return reference;
}

void c_skinned_mesh_instance::resolve_bone_references()
{
    for (vx_owned_ptr<bone_reference>& reference : m_bone_references)
    {
        // An unknown name ends at 0, which looks the same as a match with bone 0.
        reference->bone_index = 0;
        for (std::uint32_t b = 0; b < m_bones.size(); ++b)
        {
            // Unlike clip names, bone names must match in case; the first of several equal names
            // is taken.
            if (m_bones.at(b).name.view() == reference->name.view())
            {
                reference->bone_index = b;
                break;
            }
        }
    }
}

// Ignores ASCII case, so "Run" finds "run". The first match in file order is returned, and -1
// means there is none.
std::int32_t c_skinned_mesh_instance::find_clip(std::string_view name) const
{
    for (std::uint32_t i = 0; i < m_animations.size(); ++i)
    {
        if (names_match(m_animations.at(i).name.view(), name))
            return static_cast<std::int32_t>(i);
    }
    return -1;
}
