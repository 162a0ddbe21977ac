// anim_tool: writes the project's own ".anim" meshes and checks ".anim" files.
//
//   anim_tool write <rom data folder>   writes the meshes described below into <folder>/meshes/
//   anim_tool check <files>...          reads each file through the real reader and prints its
//                                       counts or the refusal reason; exit 1 when any is refused
//   anim_tool kraken <source file>      writes the kraken's stored image (4-byte little-endian
//                                       length, zlib data) as a C++ source of two definitions
//
// The creature meshes are small four-legged figures: a box body, a skeleton of root, spine, neck,
// head, tail and four legs, a capsule on every bone and the clips "idle", "walk", "run" and "sit",
// one name in upper case to keep the readers' case folding honest.
//
// The survivor meshes are low-poly human figures, a box per limb in two parts (clothing, render
// kind 0; head and hands, render kind 1), coloured with the eight body key colours so that a
// character's colour mapping recolours them; a skeleton with the bones a character looks up, a
// capsule on every bone but the fingers, and the clips "idle" and "walk" followed by one clip for
// each name the character animation controller binds. Bones a clip leaves still get one key.
//
// The worn part meshes (hair, headgear, outfits) carry the survivor skeleton and boxes in the
// white (belt) key colour, so a character's colour mapping recolours them.

#include "engine/core/zlib_codec.h"
#include "tools/anim_tool/animal_meshes.h"
#include "world/characters/skinned/anim_file_writer.h"
#include "world/characters/skinned/c_skinned_mesh_data.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Sizes and colour of one creature, from which the box, the skeleton and the clips are all
// derived. Nothing here ties the mesh to a fixed scale, so changing a number moves the body, the
// bones and the capsules together.
struct creature_description
{
    // Points at a string literal, so copying the pointer into the list of meshes to write is
    // enough.
    const char* file;
    // Half extents of the body box (x across, y up, z forward), metres.
    float half_width;
    // Half the body's thickness; it is also the radius of the spine capsule and the distance the
    // legs hang below the spine.
    float half_height;
    float half_length;
    // Height of the body's underside above the ground, and the height of each leg capsule. The sit
    // clip lowers the spine by half of it.
    float leg_length;
    // Vertex colour of the body.
    std::array<std::uint8_t, 4> colour;
    // The clip written in upper case.
    const char* upper_clip;
};

// The last column must be one of the four clip names in plain A to Z letters; with any other text
// no clip of that creature would be written in upper case.
constexpr std::array<creature_description, 3> creatures{{
    {"animal_badger.anim", 0.12f, 0.1f, 0.3f, 0.06f, {90, 90, 96, 255}, "IDLE"},
    {"animal_bear_grizly.anim", 0.3f, 0.35f, 0.7f, 0.35f, {110, 72, 40, 255}, "WALK"},
    {"animal_hare_arctic.anim", 0.08f, 0.1f, 0.15f, 0.08f, {240, 240, 245, 255}, "SIT"},
}};

// One 52-byte vertex, bone weighting (bone, weight 1, 0, 0).
void put_vertex(std::vector<std::uint8_t>& out, const std::array<float, 3>& position,
                const std::array<std::uint8_t, 4>& colour, const std::array<float, 3>& normal, float bone)
{
    anim_put_vertex(out, {position[0], position[1], position[2]},
                    {colour[0], colour[1], colour[2], colour[3]}, {normal[0], normal[1], normal[2]},
                    {bone, 1.0f, 0.0f, 0.0f});
}

// A box around the spine: 24 vertices (4 per face, flat normals), 12 triangles.
anim_mesh_description::part body_part(const creature_description& d)
{
    // Vertices are placed in the space of the whole mesh, not relative to the bone. The box centre
    // is therefore lifted to the spine's bind height: for the badger 0.06 + 0.1 = 0.16, giving a
    // box from 0.06 to 0.26.
    anim_mesh_description::part part;
    part.name = "body";
    const float y = d.leg_length + d.half_height;
    for (int axis = 0; axis < 3; ++axis)
    {
        for (float sign : {-1.0f, 1.0f})
        {
            // Number of vertices already stored, at 52 bytes each, taken before this face adds its
            // four. The third face, for example, starts at vertex 8. A change of the vertex layout
            // has to change this divisor too.
            const auto base = static_cast<std::uint32_t>(part.vertex_bytes.size() / 52);
            std::array<float, 3> normal{};
            normal[static_cast<std::size_t>(axis)] = sign;
            // Taking the two other axes in cyclic order keeps u, v and the face axis right-handed,
            // which the winding of the corners relies on.
            const int u = (axis + 1) % 3;
            const int v = (axis + 2) % 3;
            for (auto [su, sv] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}})
            {
                std::array<float, 3> unit{};
                unit[static_cast<std::size_t>(axis)] = sign;
                unit[static_cast<std::size_t>(u)] = su;
                // Multiplying by the sign mirrors the corner order on the negative faces. Without
                // it those three faces would wind the opposite way from the positive ones and be
                // clockwise seen from outside.
                unit[static_cast<std::size_t>(v)] = sv * sign;
                put_vertex(part.vertex_bytes,
                           {unit[0] * d.half_width, y + unit[1] * d.half_height, unit[2] * d.half_length},
                           d.colour, normal, 1.0f);
            }
            // Two triangles share the diagonal from corner 0 to corner 2. Corners are not shared
            // between faces, because each face needs its own normal.
            for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
                part.indices.push_back(base + i);
        }
    }
    return part;
}

struct bone_plan
{
    const char* name;
    // Index of the parent in the same list, or -1 for the root. The offset is measured from that
    // parent's position.
    std::int32_t parent;
    std::array<float, 3> offset;
    float radius;
    float height;
};

// The order is part of the contract: body_part weights its vertices to index 1, and clip treats
// index 1 as the spine and index 5 upwards as legs. Insert a bone in front of those and both have
// to follow.
std::vector<bone_plan> skeleton(const creature_description& d)
{
    const float w = d.half_width;
    const float l = d.half_length;
    const float h = d.half_height;
    const float legs = d.leg_length;
    // The legs start at the underside of the body: the bear's spine lies at 0.35 + 0.35 = 0.7 and
    // a leg hangs from 0.7 - 0.35 = 0.35, exactly its leg length above the ground.
    return {
        {"root", -1, {0, 0, 0}, 0.02f, 0.02f},
        {"spine", 0, {0, legs + h, 0}, h, 2 * l},
        {"neck", 1, {0, h * 0.5f, l}, h * 0.5f, h},
        {"head", 2, {0, h * 0.5f, h * 0.5f}, h * 0.6f, h * 0.6f},
        {"tail", 1, {0, 0, -l}, h * 0.2f, l * 0.5f},
        {"leg_front_left", 1, {-w, -h, l * 0.8f}, w * 0.3f, legs},
        {"leg_front_right", 1, {w, -h, l * 0.8f}, w * 0.3f, legs},
        {"leg_back_left", 1, {-w, -h, -l * 0.8f}, w * 0.3f, legs},
        {"leg_back_right", 1, {w, -h, -l * 0.8f}, w * 0.3f, legs},
    };
}

// A quaternion turning `angle` radians about x.
vx_quat about_x(float angle)
{
    // Components are x, y, z, w. The half angle is what a unit quaternion needs, so an angle of
    // zero gives 0, 0, 0, 1, which is no turn.
    return {std::sin(angle * 0.5f), 0.0f, 0.0f, std::cos(angle * 0.5f)};
}

// Keys at the start, middle and end of the cycle: legs swing by `swing` (opposite pairs in
// opposite phase), the body drops by `drop` and the spine pitches by `pitch`.
anim_mesh_description::clip clip(const std::string& name, const std::vector<bone_plan>& bones, float swing,
                                 float drop, float pitch)
{
    anim_mesh_description::clip animation;
    animation.name = name;
    for (std::uint32_t b = 0; b < bones.size(); ++b)
    {
        // A track is made for every bone, including neck, head and tail, whose keys stay at zero
        // movement and zero turn.
        anim_mesh_description::track& track = animation.tracks.emplace_back();
        track.bone = b;
        // Relies on skeleton placing the four legs last, from index 5 to 8.
        const bool leg = b >= 5;
        // Pairs the diagonal legs: front left (5) moves with back right (8), front right (6) with
        // back left (7).
        const float phase = (b == 5 || b == 8) ? 1.0f : -1.0f;
        for (std::uint16_t frame : {std::uint16_t{0}, std::uint16_t{32768}, std::uint16_t{65535}})
        {
            // One only at the middle key and zero at both ends, so the first and last poses are
            // the same and the cycle closes without a jump.
            const float t = frame == 32768 ? 1.0f : 0.0f;
            // Keys move a bone from its bind transform: only the spine drops.
            vx_vec3 position;
            if (b == 1)
                position.y = -drop * t;
            track.positions.push_back({frame, position});
            float angle = 0.0f;
            // Maps t from 0..1 to -1..1. With the walk's swing of 0.4, leg 5 goes -0.4, 0.4, -0.4
            // over the three keys while leg 6 goes 0.4, -0.4, 0.4.
            if (leg)
                angle = swing * phase * (t * 2.0f - 1.0f);
            else if (b == 1)
                angle = pitch * t;
            track.rotations.push_back({frame, about_x(angle)});
        }
    }
    return animation;
}

// Turns one description into a full mesh. The bones are planned once and the same list feeds the
// bone records, the capsules and every clip, so their indices agree.
anim_mesh_description creature_mesh(const creature_description& d)
{
    anim_mesh_description data;
    data.parts.push_back(body_part(d));
    const std::vector<bone_plan> bones = skeleton(d);
    for (std::uint32_t b = 0; b < bones.size(); ++b)
    {
        anim_mesh_description::bone& bone = data.bones.emplace_back();
        bone.name = bones[b].name;
        bone.translation = {bones[b].offset[0], bones[b].offset[1], bones[b].offset[2]};
        // The plan stores parents while the mesh stores children, so the list is scanned for each
        // bone to invert the links. Children come out in ascending index order.
        for (std::uint32_t c = 0; c < bones.size(); ++c)
        {
            if (bones[c].parent == static_cast<std::int32_t>(b))
                bone.children.push_back(c);
        }
        // One capsule per bone here, so shape index and bone index match; survivor meshes do not
        // have this property.
        skinned_mesh_joint& shape = data.shapes.emplace_back();
        shape.bone = static_cast<std::int32_t>(b);
        shape.radius = bones[b].radius;
        shape.height = bones[b].height;
        shape.swing_limit = 0.6f;
        shape.twist_limit = 0.3f;
    }
    // Each triple is leg swing, spine drop and spine pitch, in the order clip takes them. Swing
    // and pitch are radians, the drop is metres.
    const std::array<std::pair<const char*, std::array<float, 3>>, 4> clips{{
        {"idle", {0.0f, 0.01f, 0.05f}},
        {"walk", {0.4f, 0.01f, 0.0f}},
        {"run", {0.9f, 0.03f, 0.05f}},
        {"sit", {0.1f, d.leg_length * 0.5f, -0.6f}},
    }};
    for (const auto& [name, motion] : clips)
    {
        std::string clip_name = name;
        // The lengths are compared first because std::equal reads as many characters from
        // upper_clip as the clip name has; a shorter string would be read past its end.
        if (clip_name.size() == std::strlen(d.upper_clip) &&
            std::equal(clip_name.begin(), clip_name.end(), d.upper_clip,
                       [](char a, char b) { return a == static_cast<char>(b - 'A' + 'a'); }))
            clip_name = d.upper_clip;
        data.clips.push_back(clip(clip_name, bones, motion[0], motion[1], motion[2]));
    }
    return data;
}

// ---- survivors

constexpr vx_color key_skin{0, 0, 255, 255};
// A limb gets one flat key colour, written to every vertex of its box. The worn parts reuse the
// belt key for all their boxes.
constexpr vx_color key_legs_upper{255, 255, 0, 255};
constexpr vx_color key_legs_lower{0, 255, 0, 255};
constexpr vx_color key_belt{255, 255, 255, 255};
constexpr vx_color key_chest{255, 0, 0, 255};
constexpr vx_color key_shoulders{0, 255, 255, 255};
constexpr vx_color key_arms{255, 0, 255, 255};
constexpr vx_color key_feet{72, 0, 255, 255};

// Proportions of a figure relative to the male one, which has 1 for every scale.
struct survivor_description
{
    const char* file;
    // Scales of the whole figure, of the shoulders' width and of the hips' width.
    float height;
    // Widens the chest box and moves the shoulder joints apart; the thickness of the arms does not
    // change.
    float shoulders;
    // Widens the hips and stomach boxes and sets the legs apart. The female upper legs sit at 0.09
    // * 1.08 = 0.0972 from the middle.
    float hips;
};

constexpr std::array<survivor_description, 2> survivors{{
    {"survivor_male.anim", 1.0f, 1.0f, 1.0f},
    {"survivor_female.anim", 0.94f, 0.86f, 1.08f},
}};

// One bone of a survivor: its offset from the parent (bind rotations are identity), and the box
// drawn on it: from the bone along `segment`, widened by the half width (x) and half depth (z).
// The capsule follows the segment; fingers have none.
struct limb_plan
{
    const char* name;
    // Must be lower than the bone's own index, because the mesh builders add up positions in one
    // pass and read the parent's result.
    std::int32_t parent;
    vx_vec3 offset;
    // Runs from the bone towards the end of the limb, and usually equals the offset of the next
    // bone in the chain, so that boxes and capsules meet at the joint.
    vx_vec3 segment;
    float half_width;
    float half_depth;
    vx_color colour;
    // 0 clothing, 1 head and hands; -1 draws nothing.
    std::int32_t part;
    // False for the three finger bones only; they still get a bone, a box and a track.
    bool shape;
};

// Lists 20 bones, parents before children, with index 1 being the hips that survivor_clip moves.
// The heights add up to standing on the ground: for the male figure the ankle is at 0.92 - 0.02 -
// 0.44 - 0.4 = 0.06, and the foot's segment drops by 0.06 to height 0.
std::vector<limb_plan> survivor_skeleton(const survivor_description& d)
{
    // Scales lengths along the figure only. Half widths and depths of head, arms and legs stay the
    // same for a shorter figure.
    const float h = d.height;
    const float s = d.shoulders;
    const float w = d.hips;
    // Right is -x (the figure faces +z).
    return {
        {"root", -1, {0, 0, 0}, {0, 0.1f * h, 0}, 0, 0, key_belt, -1, true},
        {"hips", 0, {0, 0.92f * h, 0}, {0, 0.12f * h, 0}, 0.16f * w, 0.1f, key_belt, 0, true},
        {"stomach", 1, {0, 0.12f * h, 0}, {0, 0.16f * h, 0}, 0.15f * w, 0.09f, key_chest, 0, true},
        {"chest", 2, {0, 0.16f * h, 0}, {0, 0.2f * h, 0}, 0.17f * s, 0.1f, key_chest, 0, true},
        {"head", 3, {0, 0.24f * h, 0}, {0, 0.24f * h, 0}, 0.1f, 0.11f, key_skin, 1, true},
        {"right_shoulder",
         3,
         {-0.2f * s, 0.18f * h, 0},
         {0, -0.28f * h, 0},
         0.05f,
         0.05f,
         key_shoulders,
         0,
         true},
        {"right_elbow", 5, {0, -0.28f * h, 0}, {0, -0.25f * h, 0}, 0.045f, 0.045f, key_arms, 0, true},
        {"right_hand", 6, {0, -0.25f * h, 0}, {0, -0.08f * h, 0}, 0.04f, 0.025f, key_skin, 1, true},
        {"right_fingers", 7, {0, -0.08f * h, 0}, {0, -0.05f * h, 0}, 0.035f, 0.02f, key_skin, 1, false},
        {"right_fingers_2", 8, {0, -0.05f * h, 0}, {0, -0.03f * h, 0}, 0.03f, 0.02f, key_skin, 1, false},
        {"left_shoulder",
         3,
         {0.2f * s, 0.18f * h, 0},
         {0, -0.28f * h, 0},
         0.05f,
         0.05f,
         key_shoulders,
         0,
         true},
        {"left_elbow", 10, {0, -0.28f * h, 0}, {0, -0.25f * h, 0}, 0.045f, 0.045f, key_arms, 0, true},
        {"left_hand", 11, {0, -0.25f * h, 0}, {0, -0.08f * h, 0}, 0.04f, 0.025f, key_skin, 1, true},
        {"left_fingers", 12, {0, -0.08f * h, 0}, {0, -0.05f * h, 0}, 0.035f, 0.02f, key_skin, 1, false},
        {"right_leg_upper",
         1,
         {-0.09f * w, -0.02f * h, 0},
         {0, -0.44f * h, 0},
         0.07f,
         0.07f,
         key_legs_upper,
         0,
         true},
        {"right_leg_lower",
         14,
         {0, -0.44f * h, 0},
         {0, -0.4f * h, 0},
         0.055f,
         0.055f,
         key_legs_lower,
         0,
         true},
        {"right_foot", 15, {0, -0.4f * h, 0}, {0, -0.06f * h, 0.16f * h}, 0.05f, 0.03f, key_feet, 0, true},
        {"left_leg_upper",
         1,
         {0.09f * w, -0.02f * h, 0},
         {0, -0.44f * h, 0},
         0.07f,
         0.07f,
         key_legs_upper,
         0,
         true},
        {"left_leg_lower",
         17,
         {0, -0.44f * h, 0},
         {0, -0.4f * h, 0},
         0.055f,
         0.055f,
         key_legs_lower,
         0,
         true},
        {"left_foot", 18, {0, -0.4f * h, 0}, {0, -0.06f * h, 0.16f * h}, 0.05f, 0.03f, key_feet, 0, true},
    };
}

// An axis-aligned box of 24 vertices (flat normals) and 12 triangles on one bone.
void put_box(anim_mesh_description::part& part, const vx_vec3& lo, const vx_vec3& hi, const vx_color& colour,
             std::uint32_t bone)
{
    // Indexed by side first, then axis, so a corner is picked one coordinate at a time. Expects lo
    // to be no greater than hi on each axis; swapped bounds would turn faces inside out.
    const float corner[2][3] = {{lo.x, lo.y, lo.z}, {hi.x, hi.y, hi.z}};
    for (int axis = 0; axis < 3; ++axis)
    {
        for (int side = 0; side < 2; ++side)
        {
            // Boxes of several bones share one part, so the face's indices have to start after the
            // vertices already there. The second box in a part begins at 24.
            const auto base = static_cast<std::uint32_t>(part.vertex_bytes.size() / 52);
            float normal[3] = {0, 0, 0};
            normal[axis] = side == 0 ? -1.0f : 1.0f;
            const int u = (axis + 1) % 3;
            const int v = (axis + 2) % 3;
            // Counter-clockwise seen from outside.
            const int order[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (int k = 0; k < 4; ++k)
            {
                float p[3];
                p[axis] = corner[side][axis];
                p[u] = corner[order[k][0]][u];
                // On the low side the v coordinate is taken in reverse, which turns the order of
                // the corners round and keeps the face counter-clockwise for a viewer on that
                // side.
                p[v] = corner[side == 0 ? 1 - order[k][1] : order[k][1]][v];
                anim_put_vertex(part.vertex_bytes, {p[0], p[1], p[2]}, colour,
                                {normal[0], normal[1], normal[2]},
                                {static_cast<float>(bone), 1.0f, 0.0f, 0.0f});
            }
            for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
                part.indices.push_back(base + i);
        }
    }
}

// Keys at the quarters of the cycle; `angle` gives each bone's turn about x at a phase in [0, 1),
// `bob` the hips' rise.
template <typename Angle>
anim_mesh_description::clip survivor_clip(const char* name, std::size_t bones, Angle angle, float bob)
{
    // The angle callback is called several times for the same bone and phase, first to look for
    // movement and then to write keys, so it must depend on its arguments alone.
    anim_mesh_description::clip clip;
    clip.name = name;
    for (std::uint32_t b = 0; b < bones; ++b)
    {
        anim_mesh_description::track& track = clip.tracks.emplace_back();
        track.bone = b;
        // The hips move through their position, which the comparison of angles below cannot see,
        // so a bob counts as movement by itself.
        bool moves = b == 1 && bob != 0.0f;
        // Samples the same five phases that would be written. A bone whose angle equals its
        // starting angle at each of them needs just one key, which holds the pose for the whole
        // clip.
        for (std::uint32_t quarter = 0; quarter <= 4; ++quarter)
            moves = moves || angle(b, static_cast<float>(quarter) / 4.0f) != angle(b, 0.0f);
        for (std::uint32_t quarter = 0; quarter <= (moves ? 4u : 0u); ++quarter)
        {
            // The keys fall on 0, 16384, 32768, 49152 and 65535. The last would be 65536, which
            // wraps to 0 in 16 bits, so it is limited first.
            const auto frame = static_cast<std::uint16_t>(std::min<std::uint32_t>(quarter * 16384, 65535));
            const float phase = static_cast<float>(quarter) / 4.0f;
            vx_vec3 position;
            // Two rises per cycle, one for each step: at the quarters the factor is 0, 1, 0, 1, 0,
            // so a bob of 0.03 lifts the hips by 3 cm at phases 0.25 and 0.75.
            if (b == 1)
                position.y = bob * (0.5f - 0.5f * std::cos(phase * 4.0f * 3.14159265f));
            track.positions.push_back({frame, position});
            track.rotations.push_back({frame, about_x(angle(b, phase))});
        }
    }
    return clip;
}

// A survivor clip as turns about x (radians): legs swing in opposite phase from a thigh angle,
// knees bend (more on the way forward), arms swing against the legs from a raise, the right
// elbow waves at twice the cycle, the chest bends, the head nods, the hips bob.
struct survivor_motion
{
    // The number of rows in the table must match the array's size; a spare entry would carry a
    // null name into survivor_clip.
    const char* name;
    // Resting turn of both upper legs, to which the swing is added.
    float thigh;
    // Subtracted on the right and added on the left. ground_walk with 0.5 has the right leg at
    // -0.5 and the left at 0.5 a quarter into the cycle, and the reverse at three quarters.
    float leg_swing;
    // Adds to the thigh's turn, since the lower leg is a child of the upper one. In seated_idle
    // -1.57 and 1.57 cancel, so the lower leg keeps its bind direction while the thigh is level.
    float knee;
    // Applied only during the half of the cycle in which that leg's thigh turns to the negative
    // side, so one knee bends at a time.
    float knee_swing;
    float arm_swing;
    // Resting turn of the whole arm, which hangs down in the bind pose. The -3.0 of seated_hanging
    // is nearly half a turn and leaves the arm pointing almost straight up.
    float right_raise;
    float right_elbow;
    float right_wave;
    float left_raise;
    float left_elbow;
    // Carries the head and both arms along, as they are children of the chest.
    float chest;
    float head_nod;
    float bob;
};

// thigh, swing, knee, knee swing, arm swing, right raise, right elbow, wave, left raise, left elbow,
// chest, nod, bob.
constexpr std::array<survivor_motion, 41> survivor_motions{{
    {"ground_idle", 0, 0, 0, 0, 0.03f, 0, 0, 0, 0, 0, 0, 0, 0},
    {"ground_walk", 0, 0.5f, 0, 0.4f, 0.4f, 0, -0.2f, 0, 0, -0.2f, 0, 0, 0.03f},
    {"ground_jog", 0, 0.8f, 0.2f, 0.8f, 0.6f, 0, -1.2f, 0, 0, -1.2f, 0.15f, 0, 0.05f},
    {"ground_run", 0, 1.0f, 0.3f, 1.1f, 0.8f, 0, -1.4f, 0, 0, -1.4f, 0.25f, 0, 0.07f},
    {"ladder_move", -0.6f, 0.4f, 0.8f, 0.4f, 0.5f, -2.4f, -0.4f, 0, -2.4f, -0.4f, 0, 0, 0},
    {"falling", 0, 0.1f, 0.3f, 0, 0.2f, -1.2f, 0, 0, -1.2f, 0, 0, 0, 0},
    {"falling_jump", -0.3f, 0.1f, 0.6f, 0, 0.1f, -0.8f, -0.3f, 0, -0.8f, -0.3f, 0.1f, 0, 0},
    {"jump", -0.6f, 0.2f, 0.9f, 0, 0.3f, -0.6f, -0.3f, 0, -0.6f, -0.3f, 0.2f, 0, 0.1f},
    {"jump_landing_idle", -0.4f, 0, 0.8f, 0, 0, -0.3f, -0.2f, 0, -0.3f, -0.2f, 0.3f, 0, 0.08f},
    {"jump_landing_jog", -0.3f, 0.4f, 0.6f, 0.4f, 0.4f, -0.2f, -0.9f, 0, -0.2f, -0.9f, 0.3f, 0, 0.06f},
    {"climb_onto_surface", -1.2f, 0.3f, 1.2f, 0, 0.2f, -2.6f, -0.3f, 0, -2.6f, -0.3f, 0.4f, 0, 0.1f},
    {"crouch_idle", -1.2f, 0, 1.8f, 0, 0.02f, -0.3f, -0.3f, 0, -0.3f, -0.3f, 0.4f, 0, 0},
    {"crouch_move", -1.1f, 0.4f, 1.7f, 0.3f, 0.3f, -0.3f, -0.4f, 0, -0.3f, -0.4f, 0.4f, 0, 0.02f},
    {"swimming_idle", 0, 0.3f, 0.2f, 0.2f, 0.5f, -1.4f, -0.3f, 0, -1.4f, -0.3f, 0, 0, 0.02f},
    {"swimming_underwater", 0.2f, 0.4f, 0.1f, 0.3f, 0.9f, -2.8f, 0, 0, -2.8f, 0, -0.2f, 0, 0},
    {"swimming_surface", 0.1f, 0.5f, 0.1f, 0.3f, 1.4f, -1.6f, -0.2f, 0, -1.6f, -0.2f, 0, 0, 0.02f},
    {"carried", 0, 0.05f, 0.5f, 0, 0.1f, 0.2f, -0.4f, 0, 0.2f, -0.4f, -0.3f, 0, 0},
    {"seated_idle", -1.57f, 0, 1.57f, 0, 0.02f, -0.3f, -0.8f, 0, -0.3f, -0.8f, 0, 0, 0},
    {"seated_idle_driver", -1.57f, 0, 1.4f, 0, 0.02f, -0.9f, -0.6f, 0, -0.9f, -0.6f, 0.1f, 0, 0},
    {"seated_standing", -0.2f, 0, 0.3f, 0, 0.02f, -0.9f, -0.9f, 0, -0.9f, -0.9f, 0.05f, 0, 0},
    {"seated_lying", 0, 0, 0, 0, 0.01f, 0.1f, 0, 0, 0.1f, 0, 0, 0, 0},
    {"seated_hanging", 0, 0.05f, 0.1f, 0, 0.02f, -3.0f, 0, 0, -3.0f, 0, 0, 0, 0},
    {"sitting_driver_wheel", -1.57f, 0, 1.5f, 0, 0.05f, -1.1f, -0.5f, 0, -1.1f, -0.5f, 0.1f, 0, 0},
    {"seated_standing_handle", -0.1f, 0, 0.2f, 0, 0.02f, -1.3f, -0.4f, 0, -1.3f, -0.4f, 0.05f, 0, 0},
    {"salute_idle", 0, 0, 0, 0, 0, -2.2f, -2.0f, 0, 0, 0, 0, 0, 0},
    {"carrying_mask", 0, 0, 0, 0, 0, -1.1f, -0.6f, 0, -1.1f, -0.6f, 0, 0, 0},
    {"dance_loop", 0, 0.4f, 0.3f, 0.4f, 0.7f, -1.0f, -0.8f, 0.4f, -1.0f, -0.8f, 0.1f, 0.2f, 0.06f},
    {"emote_wave_big", 0, 0, 0, 0, 0, -2.9f, -0.2f, 0.6f, 0, 0, 0, 0, 0},
    {"emote_crash", -0.6f, 0, 1.2f, 0, 0, -1.8f, -1.5f, 0, -1.8f, -1.5f, 0.8f, 0, 0.1f},
    {"emote_wave", 0, 0, 0, 0, 0, -2.6f, -0.8f, 0.5f, 0, 0, 0, 0, 0},
    {"emote_point", 0, 0, 0, 0, 0, -1.5f, 0, 0, 0, 0, 0, 0, 0},
    {"emote_yes", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.3f, 0},
    {"emote_no", 0, 0, 0, 0, 0.1f, 0, 0, 0, 0, 0, 0, 0.1f, 0},
    {"emote_facepalm", 0, 0, 0, 0, 0, -1.3f, -2.3f, 0, 0, 0, 0.2f, 0.1f, 0},
    {"emote_salute", 0, 0, 0, 0, 0, -2.2f, -2.0f, 0.1f, 0, 0, 0, 0, 0},
    {"emote_point_aggressive", 0, 0, 0, 0, 0, -1.6f, 0, 0.3f, 0, 0, 0.15f, 0, 0},
    {"idle_emote_crossed_arms", 0, 0, 0, 0, 0.02f, -0.6f, -1.8f, 0, -0.6f, -1.8f, 0, 0, 0},
    {"idle_emote_crossed_arms_anx1", 0, 0, 0, 0, 0.04f, -0.6f, -1.8f, 0.05f, -0.6f, -1.8f, 0, 0.05f, 0},
    {"idle_emote_crossed_arms_anx2", 0, 0.05f, 0, 0, 0.04f, -0.6f, -1.8f, 0, -0.6f, -1.8f, 0.05f, 0.08f, 0},
    {"idle_emote_anx_scratch_head", 0, 0, 0, 0, 0, -2.7f, -2.0f, 0.2f, 0, 0, 0, 0.05f, 0},
    {"idle_emote_anx_arm", 0, 0, 0, 0, 0.03f, -0.5f, -1.2f, 0.1f, 0, -0.4f, 0, 0, 0},
}};

// Places the limbs in bind pose, then adds 43 clips: idle, walk and one per row of the motion
// table.
anim_mesh_description survivor_mesh(const survivor_description& d)
{
    anim_mesh_description mesh;
    const std::vector<limb_plan> limbs = survivor_skeleton(d);
    // The positions of these two parts are what limb_plan's part number indexes, so their order
    // cannot change alone.
    mesh.parts.resize(2);
    mesh.parts[0].name = "clothing";
    mesh.parts[0].render_kind = 0;
    mesh.parts[1].name = "skin";
    mesh.parts[1].render_kind = 1;
    // Bind positions in mesh space, filled in bone order. Since bind rotations are identity,
    // adding the offsets is enough.
    std::vector<vx_vec3> world(limbs.size());
    for (std::uint32_t b = 0; b < limbs.size(); ++b)
    {
        const limb_plan& limb = limbs[b];
        // The root's parent is -1, so it has to be handled before the cast, which would turn it
        // into a huge index. The male head comes out at 0.92 + 0.12 + 0.16 + 0.24 = 1.44.
        const vx_vec3 base = limb.parent < 0 ? vx_vec3{} : world[static_cast<std::size_t>(limb.parent)];
        world[b] = {base.x + limb.offset.x, base.y + limb.offset.y, base.z + limb.offset.z};
        anim_mesh_description::bone& bone = mesh.bones.emplace_back();
        bone.name = limb.name;
        bone.translation = limb.offset;
        for (std::uint32_t c = 0; c < limbs.size(); ++c)
        {
            if (limbs[c].parent == static_cast<std::int32_t>(b))
                bone.children.push_back(c);
        }
        const vx_vec3 end{world[b].x + limb.segment.x, world[b].y + limb.segment.y,
                          world[b].z + limb.segment.z};
        if (limb.part >= 0)
        {
            // Segments may point downwards, as those of arms and legs do, so the ends are sorted
            // before the box is widened. The 0.02 added at top and bottom makes neighbouring boxes
            // overlap at the joints.
            const vx_vec3 lo{std::min(world[b].x, end.x) - limb.half_width,
                             std::min(world[b].y, end.y) - 0.02f,
                             std::min(world[b].z, end.z) - limb.half_depth};
            const vx_vec3 hi{std::max(world[b].x, end.x) + limb.half_width,
                             std::max(world[b].y, end.y) + 0.02f,
                             std::max(world[b].z, end.z) + limb.half_depth};
            put_box(mesh.parts[static_cast<std::size_t>(limb.part)], lo, hi, limb.colour, b);
        }
        if (limb.shape)
        {
            // Shapes are stored without gaps, so the bone index is needed to find the owner: after
            // the right fingers are skipped, the left shoulder is bone 10 but shape 8.
            skinned_mesh_joint& shape = mesh.shapes.emplace_back();
            shape.bone = static_cast<std::int32_t>(b);
            // Centres the capsule halfway along the limb, relative to its bone.
            shape.translation = {limb.segment.x * 0.5f, limb.segment.y * 0.5f, limb.segment.z * 0.5f};
            // The lower limit of 0.05 matters for thin limbs and for the root, whose half widths
            // are zero.
            shape.radius = std::max({limb.half_width, limb.half_depth, 0.05f});
            shape.height = std::sqrt(limb.segment.x * limb.segment.x + limb.segment.y * limb.segment.y +
                                     limb.segment.z * limb.segment.z);
            shape.swing_limit = 0.6f;
            shape.twist_limit = 0.3f;
        }
    }
    // The clips find bones by name rather than index, so reordering the skeleton does not disturb
    // them. A renamed bone falls through to the final zero turn without any error.
    const auto is = [&](std::uint32_t b, const char* name) { return std::strcmp(limbs[b].name, name) == 0; };
    const float two_pi = 2.0f * 3.14159265f;
    // Idle: breathing in the chest and a slight sway of the arms.
    mesh.clips.push_back(survivor_clip(
        "idle", limbs.size(),
        [&](std::uint32_t b, float phase)
        {
            // At the quarters this gives about 0, 1, 0, -1, 0, so chest and arms reach their
            // extremes at the second and fourth key.
            const float wave = std::sin(phase * two_pi);
            if (is(b, "chest"))
                return 0.03f * wave;
            if (is(b, "right_shoulder") || is(b, "left_shoulder"))
                return -0.04f * wave;
            return 0.0f;
        },
        0.0f));
    // Walk: legs swing in opposite phase, knees bend on the way forward, arms swing against legs.
    mesh.clips.push_back(survivor_clip(
        "walk", limbs.size(),
        [&](std::uint32_t b, float phase)
        {
            const float wave = std::sin(phase * two_pi);
            if (is(b, "right_leg_upper"))
                return -0.5f * wave;
            if (is(b, "left_leg_upper"))
                return 0.5f * wave;
            // The right knee bends by up to 0.4 while the wave is positive, the same half in which
            // the right thigh turns to -0.5, and is straight for the other half.
            if (is(b, "right_leg_lower"))
                return 0.4f * std::max(0.0f, wave);
            if (is(b, "left_leg_lower"))
                return 0.4f * std::max(0.0f, -wave);
            if (is(b, "right_shoulder"))
                return 0.4f * wave;
            if (is(b, "left_shoulder"))
                return -0.4f * wave;
            if (is(b, "right_elbow") || is(b, "left_elbow"))
                return -0.2f;
            return 0.0f;
        },
        0.03f));
    // One clip for each name the character controller binds.
    for (const survivor_motion& m : survivor_motions)
    {
        // The callback holds references to the loop's motion and to the limbs. That works because
        // survivor_clip finishes with it before returning and keeps no copy.
        mesh.clips.push_back(survivor_clip(
            m.name, limbs.size(),
            [&](std::uint32_t b, float phase)
            {
                const float wave = std::sin(phase * two_pi);
                const float fast = std::sin(phase * 2.0f * two_pi);
                if (is(b, "right_leg_upper"))
                    return m.thigh - m.leg_swing * wave;
                if (is(b, "left_leg_upper"))
                    return m.thigh + m.leg_swing * wave;
                if (is(b, "right_leg_lower"))
                    return m.knee + m.knee_swing * std::max(0.0f, wave);
                if (is(b, "left_leg_lower"))
                    return m.knee + m.knee_swing * std::max(0.0f, -wave);
                if (is(b, "right_shoulder"))
                    return m.right_raise + m.arm_swing * wave;
                if (is(b, "left_shoulder"))
                    return m.left_raise - m.arm_swing * wave;
                if (is(b, "right_elbow"))
                    return m.right_elbow + m.right_wave * fast;
                if (is(b, "left_elbow"))
                    return m.left_elbow;
                // The added 0.02 keeps the chest breathing in clips that are otherwise still, so
                // in these clips the chest always has five keys.
                if (is(b, "chest"))
                    return m.chest + 0.02f * wave;
                if (is(b, "head"))
                    return m.head_nod * fast;
                return 0.0f;
            },
            m.bob));
    }
    return mesh;
}

// A worn part: the survivor skeleton without clips or capsules, and white-keyed boxes on bones.
struct worn_box
{
    // Must match a name in survivor_skeleton exactly; a box with an unknown bone is left out
    // without a message.
    const char* bone;
    // Corners relative to the bone's bind position.
    vx_vec3 lo;
    // Plain metres that are not scaled with the figure, so the corners have to be chosen for the
    // body named in the description.
    vx_vec3 hi;
};

struct worn_description
{
    const char* file;
    // Not owned. It points into the survivors table, which lives for the whole run.
    const survivor_description* body;
    std::vector<worn_box> boxes;
};

// Repeats the whole skeleton of the body in the same order, even for a part that uses one bone, so
// that the bone indices in its vertices mean the same as in the survivor mesh.
anim_mesh_description worn_mesh(const worn_description& d)
{
    anim_mesh_description mesh;
    const std::vector<limb_plan> limbs = survivor_skeleton(*d.body);
    mesh.parts.resize(1);
    mesh.parts[0].name = "worn";
    std::vector<vx_vec3> world(limbs.size());
    for (std::uint32_t b = 0; b < limbs.size(); ++b)
    {
        const limb_plan& limb = limbs[b];
        const vx_vec3 base = limb.parent < 0 ? vx_vec3{} : world[static_cast<std::size_t>(limb.parent)];
        world[b] = {base.x + limb.offset.x, base.y + limb.offset.y, base.z + limb.offset.z};
        anim_mesh_description::bone& bone = mesh.bones.emplace_back();
        bone.name = limb.name;
        bone.translation = limb.offset;
        for (std::uint32_t c = 0; c < limbs.size(); ++c)
        {
            if (limbs[c].parent == static_cast<std::int32_t>(b))
                bone.children.push_back(c);
        }
    }
    for (const worn_box& box : d.boxes)
    {
        for (std::uint32_t b = 0; b < limbs.size(); ++b)
        {
            if (std::strcmp(limbs[b].name, box.bone) != 0)
                continue;
            // Moves the box from bone space to mesh space. The beanie spans 1.44 + 0.16 = 1.60 to
            // 1.44 + 0.27 = 1.71 in height, just above the male head box, which ends at 1.44 +
            // 0.24 + 0.02 = 1.70.
            put_box(mesh.parts[0], {world[b].x + box.lo.x, world[b].y + box.lo.y, world[b].z + box.lo.z},
                    {world[b].x + box.hi.x, world[b].y + box.hi.y, world[b].z + box.hi.z}, key_belt, b);
        }
    }
    return mesh;
}

// Each box is a little wider and deeper than the limb beneath it, so the worn part covers the body
// instead of sharing its surface.
std::vector<worn_description> worn_parts()
{
    const survivor_description* male = &survivors[0];
    const survivor_description* female = &survivors[1];
    return {
        {"survivor_female_hair_01.anim",
         female,
         {{"head", {-0.11f, 0.1f, -0.13f}, {0.11f, 0.25f, 0.1f}},
          {"head", {-0.1f, -0.05f, -0.14f}, {0.1f, 0.14f, -0.1f}}}},
        {"survivor_male_beanie.anim", male, {{"head", {-0.11f, 0.16f, -0.12f}, {0.11f, 0.27f, 0.12f}}}},
        {"survivor_male_weapons_bomb_disposal_outfit.anim",
         male,
         {{"chest", {-0.22f, -0.02f, -0.15f}, {0.22f, 0.26f, 0.16f}},
          {"stomach", {-0.2f, -0.02f, -0.14f}, {0.2f, 0.17f, 0.15f}},
          {"head", {-0.14f, 0.0f, -0.15f}, {0.14f, 0.28f, 0.15f}},
          {"right_shoulder", {-0.08f, -0.3f, -0.08f}, {0.08f, 0.02f, 0.08f}},
          {"left_shoulder", {-0.08f, -0.3f, -0.08f}, {0.08f, 0.02f, 0.08f}},
          {"right_leg_upper", {-0.1f, -0.46f, -0.1f}, {0.1f, 0.02f, 0.1f}},
          {"left_leg_upper", {-0.1f, -0.46f, -0.1f}, {0.1f, 0.02f, 0.1f}}}},
        {"survivor_male_weapons_tactical_vest.anim",
         male,
         {{"chest", {-0.19f, -0.02f, -0.12f}, {0.19f, 0.22f, 0.13f}},
          {"stomach", {-0.17f, 0.0f, -0.11f}, {0.17f, 0.17f, 0.12f}}}},
    };
}

int write_meshes(const std::filesystem::path& data_folder)
{
    const std::filesystem::path folder = data_folder / "meshes";
    // Creates missing parent folders too and accepts an existing one. A failure is thrown as an
    // exception and does not come back as the return value.
    std::filesystem::create_directories(folder);
    // Every mesh is built before the first file is opened. The names are bare pointers to
    // literals, so they outlive the temporary list that worn_parts returns.
    std::vector<std::pair<const char*, anim_mesh_description>> meshes;
    for (const creature_description& d : creatures)
        meshes.emplace_back(d.file, creature_mesh(d));
    for (const survivor_description& d : survivors)
        meshes.emplace_back(d.file, survivor_mesh(d));
    for (const worn_description& d : worn_parts())
        meshes.emplace_back(d.file, worn_mesh(d));
    for (auto& animal : animal_meshes())
        meshes.push_back(std::move(animal));
    for (auto& bird : bird_meshes())
        meshes.push_back(std::move(bird));
    for (const auto& [file, mesh] : meshes)
    {
        const std::vector<std::uint8_t> bytes = anim_file_write(mesh);
        const std::filesystem::path path = folder / file;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Also catches a file that did not open, because the write then leaves the stream in its
        // failed state. The first failure ends the run; files written before it stay in place.
        if (!out)
        {
            std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
            return 1;
        }
        std::printf("%s: %zu bytes\n", path.c_str(), bytes.size());
    }
    return 0;
}

// Returns 1 if at least one file was refused, but goes on through the rest, so a single run
// reports them all.
int check_files(int count, char** files)
{
    int status = 0;
    for (int i = 0; i < count; ++i)
    {
        std::ifstream in(files[i], std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        // A fresh object for each file, so nothing from a previous one can add to the counts.
        c_skinned_mesh_data data;
        std::string reason;
        // A path that cannot be opened sets the fail state without end of file and is reported
        // here. An empty file opens normally and is left to the reader to judge.
        if (!in.good() && !in.eof())
            reason = "the file cannot be read";
        // With a reason already set the reader is not called, so the message about the unreadable
        // file is not replaced.
        if (!reason.empty() || !data.serialise(bytes, reason))
        {
            std::printf("%s: refused: %s\n", files[i], reason.c_str());
            status = 1;
            continue;
        }
        std::size_t vertices = 0;
        std::size_t triangles = 0;
        for (const c_skinned_mesh_data::part_record& part : data.parts)
        {
            vertices += c_skinned_mesh_data::vertex_count(part);
            triangles += c_skinned_mesh_data::index_count(part) / 3;
        }
        std::printf("%s: %zu parts, %zu vertices, %zu triangles, %zu bones, %zu clips, %zu shapes\n",
                    files[i], std::size_t{data.parts.size()}, vertices, triangles,
                    std::size_t{data.bones.size()}, std::size_t{data.animations.size()},
                    std::size_t{data.bone_shapes.size()});
    }
    return status;
}

// The kraken image as a source file; rewritten only when its text changes.
int write_kraken_source(const std::filesystem::path& path)
{
    const std::vector<std::uint8_t> bytes = anim_file_write(kraken_mesh());
    vx_array<std::uint8_t> image;
    // The 4 matches the four bytes at the front of the image that are filled with the length
    // below; the compressed data follows them.
    if (!zlib_deflate({bytes.data(), bytes.size()}, image, 4))
    {
        std::fprintf(stderr, "the kraken image cannot be compressed\n");
        return 1;
    }
    const auto length = static_cast<std::uint32_t>(bytes.size());
    // Stores the uncompressed length, lowest byte first, whatever the byte order of the machine. A
    // length of 1000 becomes 232, 3, 0, 0.
    for (std::uint32_t i = 0; i < 4; ++i)
        image.at(i) = static_cast<std::uint8_t>(length >> (8 * i));
    // The extern declarations are needed: a const at namespace scope is otherwise local to its
    // source file, and other files could not link to it.
    std::string text = "// Written by the anim tool: the kraken's stored model.\n#include <cstdint>\n\n"
                       "extern const std::uint8_t kraken_model_stored_bytes[];\n"
                       "extern const std::uint32_t kraken_model_stored_size;\n"
                       "const std::uint8_t kraken_model_stored_bytes[] = {";
    for (std::uint32_t i = 0; i < image.size(); ++i)
    {
        // Starts a row before the first value and after each 24, which keeps the lines of the
        // generated source short.
        if (i % 24 == 0)
            text += "\n   ";
        // The byte is promoted to int here and so appears as a decimal number, not as a character.
        text += " " + std::to_string(image.at(i)) + ",";
    }
    text += "\n};\nconst std::uint32_t kraken_model_stored_size = " + std::to_string(image.size()) + ";\n";
    {
        // A missing file reads as empty text, which differs from the new text and so gets written.
        // The inner block closes the reader before the same path is opened for writing.
        std::ifstream in(path, std::ios::binary);
        const std::string old{std::istreambuf_iterator<char>(in), {}};
        // Leaving early keeps the file's modification time, so a build that goes by timestamps
        // does not compile it again. Binary mode on both sides makes this a comparison of exact
        // bytes.
        if (old == text)
            return 0;
    }
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out)
    {
        std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
        return 1;
    }
    return 0;
}

} // namespace

// Picks the command by name and argument count; check takes one or more files, the others exactly
// one path. The exit code is 0 for success, 1 when the work failed or a file was refused, and 2
// for wrong usage.
int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "write") == 0)
        return write_meshes(argv[2]);
    // Skips the program name and the command, so check_files sees only the paths.
    if (argc >= 3 && std::strcmp(argv[1], "check") == 0)
        return check_files(argc - 2, argv + 2);
    if (argc == 3 && std::strcmp(argv[1], "kraken") == 0)
        return write_kraken_source(argv[2]);
    std::fprintf(
        stderr,
        "usage: anim_tool write <rom data folder> | anim_tool check <files>... | anim_tool kraken <file>\n");
    return 2;
}
