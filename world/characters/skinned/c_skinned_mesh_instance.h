#pragma once
// c_skinned_mesh_instance: one loaded animated model: its skeleton in bind pose, its clips, its
// drawable parts as GPU geometry, a table that recolours vertex colours at build, and named bone
// references. Loaded from an ".anim" file (c_skinned_mesh_data), it offers the pose computations
// every animated thing uses.
//
// The instance never touches the GPU: it asks the deferred resource manager to create, fill and
// destroy geometry objects. Without a manager (the server) no geometry is made and nothing is
// queued; bones, clips and shapes still load.
//
// The pose operations take the owner's matrix arrays as spans and allocate nothing: a span shorter
// than the bone count is refused (false, nothing written). Tree walks follow a pre-order list made
// at build, so no skeleton depth recurses. No locks: the owner uses an instance on one thread.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_array.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "engine/platform/gpu/c_resource_object.h"
#include "engine/serialise/formats/skinned_mesh_records.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class c_resource_manager_deferred;
class c_skinned_mesh_data;

class c_skinned_mesh_instance
{
public:
    // Bytes of one vertex of a part.
    static constexpr std::uint32_t vertex_stride = 52;

    struct bone
    {
        vx_string name;
        // Relative to the parent: rotation columns and translation from the file.
        vx_mat4 bind;
        // Inverse of the world bind; identity for a bone the walk from bone 0 does not reach, and
        // for one whose world bind cannot be inverted.
        vx_mat4 inverse_bind;
        std::uint32_t value = 0;
        vx_array<std::uint32_t> children;
        bool has_shape = false;
        // The capsule relative to the bone.
        vx_mat4d shape_transform;
        float shape_radius = 0.5f;
        float shape_height = 0.5f;
        vx_mat3 joint_frame_1;
        vx_mat3 joint_frame_2;
        float swing_limit = 0.7853982f;
        float twist_limit = 0.7853982f;
        // -1 for bone 0 and for bones no child list names.
        std::int32_t parent = -1;
    };

    using position_key = skinned_mesh_position_key;
    using rotation_key = skinned_mesh_rotation_key;

    struct track
    {
        std::uint32_t bone = 0;
        vx_array<position_key> position_keys;
        vx_array<rotation_key> rotation_keys;

        // The key transform at frame t: the keys around t interpolated (rotation by slerp,
        // translation linearly), the nearest key outside them, identity and zero without keys.
        [[nodiscard]] vx_mat4 sample(std::uint16_t t) const;
    };

    // A clip's keys laid out for posing many bones at once, made at build from its tracks. Where
    // every track has the same frames (in order), the keys are kept key by key in arrays over the
    // tracks, with each pair of neighbouring rotations' arc angle and its sine worked out once.
    // Element k * track count + i belongs to key (or pair) k of track i.
    struct key_grid
    {
        // Every track has these rotation frames (positions: these position frames).
        bool rotations_shared = false;
        bool positions_shared = false;
        std::uint32_t track_count = 0;
        std::vector<std::uint16_t> rotation_frames;
        std::vector<std::uint16_t> position_frames;
        // The arrays below, one after the other in `values`: the rotation keys' x, y, z, w; for
        // each pair of keys k and k + 1: key k + 1 on the shorter arc from key k (x, y, z, w), the
        // arc's angle and 1 / its sine (0 where the keys are close enough to be lerped); the
        // position keys' x, y, z.
        std::vector<float> values;

        void build(const vx_array<track>& tracks);
        [[nodiscard]] const float* rotation(int axis) const;
        [[nodiscard]] const float* next_rotation(int axis) const;
        [[nodiscard]] const float* arc_angle() const;
        [[nodiscard]] const float* arc_inverse_sine() const;
        [[nodiscard]] const float* position(int axis) const;
    };

    struct animation
    {
        vx_string name;
        // The track of bone b at position b.
        vx_array<track> tracks;
        key_grid keys;
    };
    using clip = animation;

    struct transform_set
    {
        vx_string name;
        vx_array<vx_mat4> transforms;
    };

    struct part
    {
        c_resource_handle handle;
        vx_vec3d bounds_min;
        vx_vec3d bounds_max;
        std::uint16_t render_kind = 0;
        // Whole vertices and triangles of the part as last built.
        std::uint32_t vertex_count = 0;
        std::uint32_t triangle_count = 0;
    };

    struct colour_mapping
    {
        vx_color key;
        vx_color value;
    };

    struct bone_reference
    {
        vx_string name;
        // The first bone of that name (bytes compared), else 0.
        std::uint32_t bone_index = 0;
    };

    c_skinned_mesh_instance() = default;
    // destroy(): owners release first so that no GPU object outlives the instance.
    ~c_skinned_mesh_instance() { destroy(); }
    c_skinned_mesh_instance(const c_skinned_mesh_instance&) = delete;
    c_skinned_mesh_instance& operator=(const c_skinned_mesh_instance&) = delete;
    // Moving keeps the bone references' addresses; a moved-to instance drops its own content
    // without queuing anything.
    c_skinned_mesh_instance(c_skinned_mesh_instance&&) noexcept = default;
    c_skinned_mesh_instance& operator=(c_skinned_mesh_instance&&) noexcept = default;

    // Reads "data/" + path below "rom/" under the file lock and builds from it. A file that cannot
    // be read or is refused leaves the instance not loaded with its earlier content, gives false
    // and says why in `reason` (one line).
    bool load(vx_fair_mutex& file_lock, c_resource_manager_deferred* resources, const vx_string& path,
              std::string& reason);
    // The same from a file image in memory.
    bool build(c_resource_manager_deferred* resources, std::span<const std::uint8_t> bytes,
               std::string& reason);
    // Takes a record that was read and accepted over (the second half of build).
    void build(c_resource_manager_deferred* resources, c_skinned_mesh_data& data);
    // Queues the destroy of every part's geometry (through the manager that made it, else
    // `resources`), empties the transform sets and clears is_loaded. Bones, clips, colour map,
    // references and the parts (with empty handles) stay.
    void release(c_resource_manager_deferred* resources = nullptr);
    // Frees everything without queuing anything.
    void destroy();

    // Takes effect at the next build. Mapping a key to itself removes its entry.
    void set_colour_mapping(const vx_color& key, const vx_color& value);
    // A new reference, valid until the instance is destroyed and re-resolved at every build.
    bone_reference* add_bone_reference(vx_string name);

    // The local pose of every bone: its bind times the blended key of clips A and B (either may be
    // null). False and nothing written when pose_out is shorter than the bone count.
    bool blend_pose(const animation* clip_a, const animation* clip_b, float weight, std::uint16_t time_a,
                    std::uint16_t time_b, std::span<vx_mat4> pose_out) const;
    // The same for one bone; nothing for a bone index past the bones.
    void pose_bone(std::uint32_t bone_index, const animation* clip_a, const animation* clip_b, float weight,
                   std::uint16_t time_a, std::uint16_t time_b, vx_mat4& matrix_out) const;
    // World matrices from bone 0 (identity parent) and skinning matrices (world x inverse bind) of
    // every bone; count_out = bone count. False and nothing written when a span is too short.
    bool get_bone_matrices(std::span<const vx_mat4> pose, std::span<vx_mat4> skin_out,
                           std::span<vx_mat4> world_out, std::uint32_t& count_out) const;
    // world_out[k] = parent world x pose[k] for the bone and, below it, parent's world x pose in
    // the tree's pre-order. False and nothing written for a bone past the bones or a short span.
    bool compute_world_pose(std::uint32_t bone_index, std::span<const vx_mat4> pose,
                            std::span<vx_mat4> world_out, const vx_mat4& parent_world) const;

    [[nodiscard]] bool is_loaded() const { return m_is_loaded; }
    [[nodiscard]] const vx_array<bone>& bones() const { return m_bones; }
    [[nodiscard]] const vx_array<transform_set>& transform_sets() const { return m_transform_sets; }
    [[nodiscard]] const vx_array<animation>& animations() const { return m_animations; }
    [[nodiscard]] const vx_array<animation>& clips() const { return m_animations; }
    [[nodiscard]] const vx_ring_array<colour_mapping>& colour_map() const { return m_colour_map; }
    [[nodiscard]] const vx_ring_array<vx_owned_ptr<bone_reference>>& bone_references() const
    {
        return m_bone_references;
    }
    [[nodiscard]] const vx_array<part>& parts() const { return m_parts; }
    [[nodiscard]] const vx_vec3d& bounds_min() const { return m_bounds_min; }
    [[nodiscard]] const vx_vec3d& bounds_max() const { return m_bounds_max; }
    // The path of the last successful load.
    [[nodiscard]] const vx_string& path() const { return m_path; }
    // Bones whose world bind had no inverse at the last build.
    [[nodiscard]] std::uint32_t degenerate_bone_count() const { return m_degenerate_bones; }
    // The clip at a position, or null at or past the clip count.
    [[nodiscard]] const animation* animation_at(std::uint32_t index) const
    {
        return index < m_animations.size() ? &m_animations.at(index) : nullptr;
    }
    // The clip's index by its name, A to Z folded; -1 when none matches.
    [[nodiscard]] std::int32_t find_clip(std::string_view name) const;

private:
    void build_parts(c_resource_manager_deferred* resources, c_skinned_mesh_data& data);
    void build_bones(c_skinned_mesh_data& data);
    void build_walk_order();
    void resolve_bone_references();
    // Poses bones first .. first + n - 1 (at most 32, each with a track in both clips) into
    // pose_out[0 .. n - 1].
    void pose_run(const animation& clip_a, const animation& clip_b, float weight, std::uint16_t time_a,
                  std::uint16_t time_b, std::uint32_t first, std::uint32_t n, vx_mat4* pose_out) const;

    bool m_is_loaded = false;
    vx_array<bone> m_bones;
    vx_array<transform_set> m_transform_sets;
    vx_array<animation> m_animations;
    vx_ring_array<colour_mapping> m_colour_map;
    vx_ring_array<vx_owned_ptr<bone_reference>> m_bone_references;
    vx_array<part> m_parts;
    vx_vec3d m_bounds_min;
    vx_vec3d m_bounds_max;

    vx_string m_path;
    std::uint32_t m_degenerate_bones = 0;
    // Every bone once in tree pre-order (children in list order): bone 0's tree first, then the
    // trees of bones without a parent. A bone's subtree is the run of m_walk_size[b] entries from
    // m_walk_position[b].
    std::vector<std::uint32_t> m_walk_order;
    std::vector<std::uint32_t> m_walk_position;
    std::vector<std::uint32_t> m_walk_size;
    // The parent of the bone at each walk position (0 where it has none).
    std::vector<std::uint32_t> m_walk_parent;
    // The binds' upper three rows in arrays over the bones: element j * bone count + b is element
    // (j / 3) * 4 + j % 3 of bone b's bind.
    std::vector<float> m_bind_rows;
};
