// Kept out of unity batches: built with -fno-math-errno so that the square roots of the lane loops
// are vectorised (see CMakeLists.txt).
//
// The pose computations of c_skinned_mesh_instance. Bones are posed in runs of up to 32: both
// clips are sampled into arrays over the run's bones, blended and turned into matrices in loops
// the compiler vectorises. Each lane does exactly what the one-bone form (vx_quat_slerp_inline,
// key matrix, vx_mat4_multiply) does, so a run and a single bone give the same bits.

#include "engine/core/math/vx_quat_slerp_inline.h"
#include "world/characters/skinned/c_skinned_mesh_instance.h"

#include <algorithm>
#include <cstring>

namespace
{

constexpr std::uint32_t lanes = 32;

// Four floats the compiler keeps in one vector register.
using float4 = float __attribute__((vector_size(16)));

// Before a lane loop: its arrays never overlap (outputs are the run's own arrays), so the
// compiler vectorises it without run-time overlap checks.
#if defined(__clang__)
// Builds that do not vectorise (low optimisation) take the hint silently.
#pragma clang diagnostic ignored "-Wpass-failed"
#define MV_LANE_LOOP _Pragma("clang loop vectorize(assume_safety)")
#else
#define MV_LANE_LOOP _Pragma("GCC ivdep")
#endif

// Sampled keys of a run of bones.
struct lane_keys
{
    float q[4][lanes];
    float p[3][lanes];
};

// prev: the last key whose frame is at most t; next: the first key whose frame is above t.
template <typename Key>
void keys_around(const vx_array<Key>& keys, std::uint16_t t, const Key*& prev, const Key*& next)
{
    prev = nullptr;
    next = nullptr;
    for (const Key& key : keys)
    {
        if (key.frame <= t)
            prev = &key;
        else if (next == nullptr)
            next = &key;
    }
}

float fraction(std::uint16_t t, std::uint16_t from, std::uint16_t to)
{
    return static_cast<float>(t - from) / static_cast<float>(to - from);
}

// The rotation of a track at frame t: the keys around t slerped, the nearest key outside them,
// identity without keys.
vx_quat sample_rotation(const c_skinned_mesh_instance::track& track, std::uint16_t t)
{
    const c_skinned_mesh_instance::rotation_key* prev = nullptr;
    const c_skinned_mesh_instance::rotation_key* next = nullptr;
    keys_around(track.rotation_keys, t, prev, next);
    if (prev != nullptr && next != nullptr)
        return vx_quat_slerp_inline(prev->rotation, next->rotation, fraction(t, prev->frame, next->frame));
    if (prev != nullptr)
        return prev->rotation;
    if (next != nullptr)
        return next->rotation;
    return {};
}

// The translation of a track at frame t: the keys around t interpolated linearly, the nearest key
// outside them, zero without keys.
vx_vec3 sample_position(const c_skinned_mesh_instance::track& track, std::uint16_t t)
{
    const c_skinned_mesh_instance::position_key* prev = nullptr;
    const c_skinned_mesh_instance::position_key* next = nullptr;
    keys_around(track.position_keys, t, prev, next);
    if (prev != nullptr && next != nullptr)
    {
        const float f = fraction(t, prev->frame, next->frame);
        const vx_vec3& a = prev->position;
        const vx_vec3& b = next->position;
        return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
    }
    if (prev != nullptr)
        return prev->position;
    if (next != nullptr)
        return next->position;
    return {};
}

// The rotation columns of a quaternion (x, y, z, w) and a translation.
vx_mat4 key_transform(const vx_quat& q, const vx_vec3& translation)
{
    vx_mat4 out;
    out[0] = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
    out[1] = 2.0f * (q.x * q.y + q.w * q.z);
    out[2] = 2.0f * (q.x * q.z - q.w * q.y);
    out[4] = 2.0f * (q.x * q.y - q.w * q.z);
    out[5] = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
    out[6] = 2.0f * (q.y * q.z + q.w * q.x);
    out[8] = 2.0f * (q.x * q.z + q.w * q.y);
    out[9] = 2.0f * (q.y * q.z - q.w * q.x);
    out[10] = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
    out.set_translation(translation);
    return out;
}

// a x b with vx_mat4_multiply's order of additions (the same bits), inlined. Where b's fourth
// row starts 0, 0, 0 (every pose and bind the file gives), the products by those zeros add nothing
// and are skipped: only the sign of a zero result can differ.
[[gnu::always_inline]] inline vx_mat4 product(const vx_mat4& a, const vx_mat4& b)
{
    float4 a0;
    float4 a1;
    float4 a2;
    float4 a3;
    std::memcpy(&a0, a.m, sizeof(a0));
    std::memcpy(&a1, a.m + 4, sizeof(a1));
    std::memcpy(&a2, a.m + 8, sizeof(a2));
    std::memcpy(&a3, a.m + 12, sizeof(a3));
    const bool affine = b.m[3] == 0.0f && b.m[7] == 0.0f && b.m[11] == 0.0f;
    vx_mat4 out;
    for (int col = 0; col < 4; ++col)
    {
        const float* c = b.m + col * 4;
        float4 sum = a0 * c[0] + a1 * c[1] + a2 * c[2];
        if (!affine || col == 3)
            sum = sum + a3 * c[3];
        std::memcpy(out.m + col * 4, &sum, sizeof(sum));
    }
    return out;
}

// The number of frames at most t in a non-decreasing list.
std::size_t frames_up_to(const std::vector<std::uint16_t>& frames, std::uint16_t t)
{
    return static_cast<std::size_t>(std::upper_bound(frames.begin(), frames.end(), t) - frames.begin());
}

// Rotations of tracks first .. first + n - 1 from a shared grid.
void grid_rotations(const c_skinned_mesh_instance::key_grid& grid, std::uint16_t t, std::uint32_t first,
                    std::uint32_t n, lane_keys& out)
{
    const std::vector<std::uint16_t>& frames = grid.rotation_frames;
    const std::size_t before = frames_up_to(frames, t);
    if (before == 0 || before == frames.size())
    {
        // Outside the keys: the nearest key as it is.
        const std::size_t offset = (before == 0 ? 0 : before - 1) * grid.track_count + first;
        for (int axis = 0; axis < 4; ++axis)
            std::copy_n(grid.rotation(axis) + offset, n, out.q[axis]);
        return;
    }
    const std::size_t pair = before - 1;
    const std::size_t offset = pair * grid.track_count + first;
    const float f = fraction(t, frames[pair], frames[pair + 1]);
    const float* ax = grid.rotation(0) + offset;
    const float* ay = grid.rotation(1) + offset;
    const float* az = grid.rotation(2) + offset;
    const float* aw = grid.rotation(3) + offset;
    const float* bx = grid.next_rotation(0) + offset;
    const float* by = grid.next_rotation(1) + offset;
    const float* bz = grid.next_rotation(2) + offset;
    const float* bw = grid.next_rotation(3) + offset;
    const float* angle = grid.arc_angle() + offset;
    const float* inverse_sine = grid.arc_inverse_sine() + offset;
    MV_LANE_LOOP
    for (std::uint32_t l = 0; l < n; ++l)
    {
        // An inverse sine of 0 marks keys close enough to lerp (vx_quat_slerp_inline's test, made
        // at build).
        // Both weights are worked out in every lane (no branch) and one pair kept.
        const float theta = angle[l];
        const float inverse = inverse_sine[l];
        const bool lerp = !(inverse > 0.0f);
        const float slerp_a = vx_slerp_sin((1.0f - f) * theta) * inverse;
        const float slerp_b = vx_slerp_sin(f * theta) * inverse;
        const float wa = lerp ? 1.0f - f : slerp_a;
        const float wb = lerp ? f : slerp_b;
        out.q[0][l] = wa * ax[l] + wb * bx[l];
        out.q[1][l] = wa * ay[l] + wb * by[l];
        out.q[2][l] = wa * az[l] + wb * bz[l];
        out.q[3][l] = wa * aw[l] + wb * bw[l];
    }
}

// Translations of tracks first .. first + n - 1 from a shared grid.
void grid_positions(const c_skinned_mesh_instance::key_grid& grid, std::uint16_t t, std::uint32_t first,
                    std::uint32_t n, lane_keys& out)
{
    const std::vector<std::uint16_t>& frames = grid.position_frames;
    const std::size_t before = frames_up_to(frames, t);
    if (before == 0 || before == frames.size())
    {
        const std::size_t offset = (before == 0 ? 0 : before - 1) * grid.track_count + first;
        for (int axis = 0; axis < 3; ++axis)
            std::copy_n(grid.position(axis) + offset, n, out.p[axis]);
        return;
    }
    const std::size_t pair = before - 1;
    const std::size_t offset = pair * grid.track_count + first;
    const std::size_t next = offset + grid.track_count;
    const float f = fraction(t, frames[pair], frames[pair + 1]);
    const float* ax = grid.position(0) + offset;
    const float* ay = grid.position(1) + offset;
    const float* az = grid.position(2) + offset;
    const float* bx = grid.position(0) + next;
    const float* by = grid.position(1) + next;
    const float* bz = grid.position(2) + next;
    MV_LANE_LOOP
    for (std::uint32_t l = 0; l < n; ++l)
    {
        out.p[0][l] = ax[l] + (bx[l] - ax[l]) * f;
        out.p[1][l] = ay[l] + (by[l] - ay[l]) * f;
        out.p[2][l] = az[l] + (bz[l] - az[l]) * f;
    }
}

// The keys of a clip's tracks first .. first + n - 1 at frame t.
void sample_run(const c_skinned_mesh_instance::animation& clip, std::uint16_t t, std::uint32_t first,
                std::uint32_t n, lane_keys& out)
{
    const c_skinned_mesh_instance::key_grid& grid = clip.keys;
    if (grid.rotations_shared && !grid.rotation_frames.empty())
    {
        grid_rotations(grid, t, first, n, out);
    }
    else
    {
        for (std::uint32_t l = 0; l < n; ++l)
        {
            const vx_quat q = sample_rotation(clip.tracks.at(first + l), t);
            out.q[0][l] = q.x;
            out.q[1][l] = q.y;
            out.q[2][l] = q.z;
            out.q[3][l] = q.w;
        }
    }
    if (grid.positions_shared && !grid.position_frames.empty())
    {
        grid_positions(grid, t, first, n, out);
    }
    else
    {
        for (std::uint32_t l = 0; l < n; ++l)
        {
            const vx_vec3 p = sample_position(clip.tracks.at(first + l), t);
            out.p[0][l] = p.x;
            out.p[1][l] = p.y;
            out.p[2][l] = p.z;
        }
    }
}

// vx_quat_slerp_inline of each lane's rotations by weight, translations lerped; into a.
void blend_run(lane_keys& a, const lane_keys& b, float weight, std::uint32_t n)
{
    MV_LANE_LOOP
    for (std::uint32_t l = 0; l < n; ++l)
    {
        const float ax = a.q[0][l];
        const float ay = a.q[1][l];
        const float az = a.q[2][l];
        const float aw = a.q[3][l];
        float bx = b.q[0][l];
        float by = b.q[1][l];
        float bz = b.q[2][l];
        float bw = b.q[3][l];
        float d = ax * bx + ay * by + az * bz + aw * bw;
        const bool flip = d < 0.0f;
        bx = flip ? -bx : bx;
        by = flip ? -by : by;
        bz = flip ? -bz : bz;
        bw = flip ? -bw : bw;
        d = flip ? -d : d;
        const bool lerp = !(1.0f - d > 0.0001f);
        // Lerped lanes work out an angle too (perhaps not a number) and drop it.
        const float theta = vx_slerp_acos(lerp ? 0.0f : d);
        const float sine = vx_slerp_sin(theta);
        const float inverse_sine = 1.0f / (lerp ? 1.0f : sine);
        const float slerp_a = vx_slerp_sin((1.0f - weight) * theta) * inverse_sine;
        const float slerp_b = vx_slerp_sin(weight * theta) * inverse_sine;
        const float wa = lerp ? 1.0f - weight : slerp_a;
        const float wb = lerp ? weight : slerp_b;
        a.q[0][l] = wa * ax + wb * bx;
        a.q[1][l] = wa * ay + wb * by;
        a.q[2][l] = wa * az + wb * bz;
        a.q[3][l] = wa * aw + wb * bw;
        a.p[0][l] = a.p[0][l] + (b.p[0][l] - a.p[0][l]) * weight;
        a.p[1][l] = a.p[1][l] + (b.p[1][l] - a.p[1][l]) * weight;
        a.p[2][l] = a.p[2][l] + (b.p[2][l] - a.p[2][l]) * weight;
    }
}

} // namespace

void c_skinned_mesh_instance::key_grid::build(const vx_array<track>& tracks)
{
    track_count = tracks.size();
    rotation_frames.clear();
    position_frames.clear();
    values.clear();
    // Shared: every track has track 0's frames, and they do not decrease (so the keys around any
    // frame are neighbours).
    const auto shared = [&](auto keys_of)
    {
        if (track_count == 0)
            return false;
        const auto& first = keys_of(tracks.at(0));
        for (std::uint32_t k = 1; k < first.size(); ++k)
        {
            if (first.at(k).frame < first.at(k - 1).frame)
                return false;
        }
        for (const track& each : tracks)
        {
            const auto& keys = keys_of(each);
            if (keys.size() != first.size())
                return false;
            for (std::uint32_t k = 0; k < keys.size(); ++k)
            {
                if (keys.at(k).frame != first.at(k).frame)
                    return false;
            }
        }
        return true;
    };
    rotations_shared =
        shared([](const track& t) -> const vx_array<rotation_key>& { return t.rotation_keys; });
    positions_shared =
        shared([](const track& t) -> const vx_array<position_key>& { return t.position_keys; });
    if (rotations_shared)
    {
        for (const rotation_key& key : tracks.at(0).rotation_keys)
            rotation_frames.push_back(key.frame);
    }
    if (positions_shared)
    {
        for (const position_key& key : tracks.at(0).position_keys)
            position_frames.push_back(key.frame);
    }
    const std::size_t keys = rotation_frames.size() * track_count;
    const std::size_t pairs = rotation_frames.empty() ? 0 : keys - track_count;
    values.assign(keys * 4 + pairs * 6 + position_frames.size() * track_count * 3, 0.0f);
    float* rotation_values[4] = {values.data(), values.data() + keys, values.data() + keys * 2,
                                 values.data() + keys * 3};
    float* pair_values = values.data() + keys * 4;
    float* position_values = pair_values + pairs * 6;
    for (std::uint32_t i = 0; rotations_shared && i < track_count; ++i)
    {
        const vx_array<rotation_key>& list = tracks.at(i).rotation_keys;
        for (std::uint32_t k = 0; k < list.size(); ++k)
        {
            const vx_quat& q = list.at(k).rotation;
            const std::size_t at = static_cast<std::size_t>(k) * track_count + i;
            rotation_values[0][at] = q.x;
            rotation_values[1][at] = q.y;
            rotation_values[2][at] = q.z;
            rotation_values[3][at] = q.w;
            if (k + 1 == list.size())
                continue;
            // vx_quat_slerp_inline's first steps, made once.
            vx_quat b = list.at(k + 1).rotation;
            float d = q.dot(b);
            if (d < 0.0f)
            {
                b = {-b.x, -b.y, -b.z, -b.w};
                d = -d;
            }
            const float next[4] = {b.x, b.y, b.z, b.w};
            for (std::size_t axis = 0; axis < 4; ++axis)
                pair_values[axis * pairs + at] = next[axis];
            if (1.0f - d > 0.0001f)
            {
                const float theta = vx_slerp_acos(d);
                pair_values[4 * pairs + at] = theta;
                pair_values[5 * pairs + at] = 1.0f / vx_slerp_sin(theta);
            }
        }
    }
    const std::size_t positions = position_frames.size() * track_count;
    for (std::uint32_t i = 0; positions_shared && i < track_count; ++i)
    {
        const vx_array<position_key>& list = tracks.at(i).position_keys;
        for (std::uint32_t k = 0; k < list.size(); ++k)
        {
            const std::size_t at = static_cast<std::size_t>(k) * track_count + i;
            position_values[at] = list.at(k).position.x;
            position_values[positions + at] = list.at(k).position.y;
            position_values[positions * 2 + at] = list.at(k).position.z;
        }
    }
}

const float* c_skinned_mesh_instance::key_grid::rotation(int axis) const
{
    return values.data() + static_cast<std::size_t>(axis) * rotation_frames.size() * track_count;
}

const float* c_skinned_mesh_instance::key_grid::next_rotation(int axis) const
{
    const std::size_t keys = rotation_frames.size() * track_count;
    const std::size_t pairs = rotation_frames.empty() ? 0 : keys - track_count;
    return values.data() + keys * 4 + static_cast<std::size_t>(axis) * pairs;
}

const float* c_skinned_mesh_instance::key_grid::arc_angle() const
{
    return next_rotation(4);
}

const float* c_skinned_mesh_instance::key_grid::arc_inverse_sine() const
{
    return next_rotation(5);
}

const float* c_skinned_mesh_instance::key_grid::position(int axis) const
{
    return next_rotation(6) + static_cast<std::size_t>(axis) * position_frames.size() * track_count;
}

vx_mat4 c_skinned_mesh_instance::track::sample(std::uint16_t t) const
{
    return key_transform(sample_rotation(*this, t), sample_position(*this, t));
}

void c_skinned_mesh_instance::pose_run(const animation& clip_a, const animation& clip_b, float weight,
                                       std::uint16_t time_a, std::uint16_t time_b, std::uint32_t first,
                                       std::uint32_t n, vx_mat4* pose_out) const
{
    lane_keys keys_b;
    lane_keys keys_a;
    sample_run(clip_b, time_b, first, n, keys_b);
    const lane_keys* chosen = &keys_b;
    if (!(weight >= 0.999f || &clip_a == &clip_b))
    {
        sample_run(clip_a, time_a, first, n, keys_a);
        blend_run(keys_a, keys_b, weight, n);
        chosen = &keys_a;
    }
    const lane_keys& keys = *chosen;
    // bind x key matrix, upper three rows, with vx_mat4_multiply's order of additions (the key's
    // fourth row is 0, 0, 0, 1, so its terms add nothing).
    alignas(16) float out[12][lanes];
    const std::uint32_t count = m_bones.size();
    const float* bind = m_bind_rows.data() + first;
    const auto row = [&](std::uint32_t j) { return bind + static_cast<std::size_t>(j) * count; };
    const float* a[12] = {row(0), row(1), row(2), row(3), row(4),  row(5),
                          row(6), row(7), row(8), row(9), row(10), row(11)};
    MV_LANE_LOOP
    for (std::uint32_t l = 0; l < n; ++l)
    {
        const float x = keys.q[0][l];
        const float y = keys.q[1][l];
        const float z = keys.q[2][l];
        const float w = keys.q[3][l];
        const float k[12] = {1.0f - 2.0f * (y * y + z * z),
                             2.0f * (x * y + w * z),
                             2.0f * (x * z - w * y),
                             2.0f * (x * y - w * z),
                             1.0f - 2.0f * (x * x + z * z),
                             2.0f * (y * z + w * x),
                             2.0f * (x * z + w * y),
                             2.0f * (y * z - w * x),
                             1.0f - 2.0f * (x * x + y * y),
                             keys.p[0][l],
                             keys.p[1][l],
                             keys.p[2][l]};
        for (int c = 0; c < 4; ++c)
        {
            for (int r = 0; r < 3; ++r)
            {
                const float sum =
                    a[r][l] * k[c * 3] + a[3 + r][l] * k[c * 3 + 1] + a[6 + r][l] * k[c * 3 + 2];
                out[c * 3 + r][l] = c == 3 ? sum + a[9 + r][l] : sum;
            }
        }
    }
    // Four lanes at a time: each column's three rows (and the fixed fourth) are a 4 x 4 block
    // turned into four bones' columns.
    std::uint32_t l = 0;
    for (; l + 4 <= n; l += 4)
    {
        for (int c = 0; c < 4; ++c)
        {
            float4 r0;
            float4 r1;
            float4 r2;
            std::memcpy(&r0, &out[c * 3][l], sizeof(r0));
            std::memcpy(&r1, &out[c * 3 + 1][l], sizeof(r1));
            std::memcpy(&r2, &out[c * 3 + 2][l], sizeof(r2));
            const float fourth = c == 3 ? 1.0f : 0.0f;
            const float4 r3 = {fourth, fourth, fourth, fourth};
            const float4 low01 = __builtin_shufflevector(r0, r1, 0, 4, 1, 5);
            const float4 low23 = __builtin_shufflevector(r2, r3, 0, 4, 1, 5);
            const float4 high01 = __builtin_shufflevector(r0, r1, 2, 6, 3, 7);
            const float4 high23 = __builtin_shufflevector(r2, r3, 2, 6, 3, 7);
            const float4 columns[4] = {__builtin_shufflevector(low01, low23, 0, 1, 4, 5),
                                       __builtin_shufflevector(low01, low23, 2, 3, 6, 7),
                                       __builtin_shufflevector(high01, high23, 0, 1, 4, 5),
                                       __builtin_shufflevector(high01, high23, 2, 3, 6, 7)};
            for (std::uint32_t j = 0; j < 4; ++j)
                std::memcpy(pose_out[l + j].m + c * 4, &columns[j], sizeof(float4));
        }
    }
    for (; l < n; ++l)
    {
        vx_mat4& m = pose_out[l];
        for (int c = 0; c < 4; ++c)
        {
            m.m[c * 4] = out[c * 3][l];
            m.m[c * 4 + 1] = out[c * 3 + 1][l];
            m.m[c * 4 + 2] = out[c * 3 + 2][l];
            m.m[c * 4 + 3] = c == 3 ? 1.0f : 0.0f;
        }
    }
}

bool c_skinned_mesh_instance::blend_pose(const animation* clip_a, const animation* clip_b, float weight,
                                         std::uint16_t time_a, std::uint16_t time_b,
                                         std::span<vx_mat4> pose_out) const
{
    const std::uint32_t count = m_bones.size();
    if (pose_out.size() < count)
        return false;
    std::uint32_t posed = 0;
    if (clip_a != nullptr && clip_b != nullptr && clip_a->tracks.size() == clip_b->tracks.size())
    {
        // The track at position b is bone b's (an unnamed one has no keys: the identity). Tracks
        // past the bones belong to another skeleton.
        posed = std::min(count, clip_a->tracks.size());
        for (std::uint32_t first = 0; first < posed; first += lanes)
            pose_run(*clip_a, *clip_b, weight, time_a, time_b, first, std::min(lanes, posed - first),
                     pose_out.data() + first);
    }
    for (std::uint32_t i = posed; i < count; ++i)
        pose_out[i] = m_bones.at(i).bind;
    return true;
}

void c_skinned_mesh_instance::pose_bone(std::uint32_t bone_index, const animation* clip_a,
                                        const animation* clip_b, float weight, std::uint16_t time_a,
                                        std::uint16_t time_b, vx_mat4& matrix_out) const
{
    if (bone_index >= m_bones.size())
        return;
    if (clip_a == nullptr || clip_b == nullptr || clip_a->tracks.size() != clip_b->tracks.size() ||
        bone_index >= clip_a->tracks.size())
    {
        matrix_out = m_bones.at(bone_index).bind;
        return;
    }
    pose_run(*clip_a, *clip_b, weight, time_a, time_b, bone_index, 1, &matrix_out);
}

bool c_skinned_mesh_instance::compute_world_pose(std::uint32_t bone_index, std::span<const vx_mat4> pose,
                                                 std::span<vx_mat4> world_out,
                                                 const vx_mat4& parent_world) const
{
    const std::uint32_t count = m_bones.size();
    if (bone_index >= count || pose.size() < count || world_out.size() < count)
        return false;
    const std::uint32_t first = m_walk_position[bone_index];
    const std::uint32_t end = first + m_walk_size[bone_index];
    world_out[bone_index] = product(parent_world, pose[bone_index]);
    for (std::uint32_t k = first + 1; k < end; ++k)
    {
        const std::uint32_t b = m_walk_order[k];
        world_out[b] = product(world_out[m_walk_parent[k]], pose[b]);
    }
    return true;
}

bool c_skinned_mesh_instance::get_bone_matrices(std::span<const vx_mat4> pose, std::span<vx_mat4> skin_out,
                                                std::span<vx_mat4> world_out, std::uint32_t& count_out) const
{
    const std::uint32_t count = m_bones.size();
    if (pose.size() < count || skin_out.size() < count || world_out.size() < count)
        return false;
    // compute_world_pose(0, ...) with each skinning matrix made while its world matrix is at hand;
    // bones outside bone 0's tree keep the world matrix the caller left.
    const std::uint32_t tree = count != 0 ? m_walk_size[0] : 0;
    if (tree != 0)
    {
        world_out[0] = product(vx_mat4(), pose[0]);
        skin_out[0] = product(world_out[0], m_bones.at(0).inverse_bind);
    }
    for (std::uint32_t k = 1; k < tree; ++k)
    {
        const std::uint32_t b = m_walk_order[k];
        const vx_mat4 world = product(world_out[m_walk_parent[k]], pose[b]);
        world_out[b] = world;
        skin_out[b] = product(world, m_bones.at(b).inverse_bind);
    }
    for (std::uint32_t k = tree; k < count; ++k)
    {
        const std::uint32_t b = m_walk_order[k];
        skin_out[b] = product(world_out[b], m_bones.at(b).inverse_bind);
    }
    count_out = count;
    return true;
}
