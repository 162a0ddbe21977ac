// The sea animals' meshes: sharks (ordinary, megalodon and Halloween colours), the herring of
// the fish schools and the blue whale as files, and the kraken as the image the build stores in
// the program.
//
// Sharks, the herring and the whale are a chain of boxes (body, head, tail, tail fin) with the
// clips their animation slots name. The kraken has a "body" root, a "head" ahead of it along +y
// and eight arms "leg_a" to "leg_h" of five to seven segments trailing along -y, in depth-first
// order, each bone with a capsule and joint frames, one clip and two parts.

#include "tools/anim_tool/animal_meshes.h"
#include "engine/core/math/vx_mat.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

void animal_put_box(anim_mesh_description::part& part, const vx_vec3& lo, const vx_vec3& hi,
                    const vx_color& colour, std::uint32_t bone)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        for (float sign : {-1.0f, 1.0f})
        {
            const auto base = static_cast<std::uint32_t>(part.vertex_bytes.size() / 52);
            vx_vec3 normal;
            normal[axis] = sign;
            const int u = (axis + 1) % 3;
            const int v = (axis + 2) % 3;
            const std::array<std::array<float, 2>, 4> corners{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
            for (const auto& c : corners)
            {
                vx_vec3 p;
                p[axis] = sign > 0 ? hi[axis] : lo[axis];
                p[u] = c[0] > 0 ? hi[u] : lo[u];
                p[v] = c[1] > 0 ? hi[v] : lo[v];
                anim_put_vertex(part.vertex_bytes, p, colour, normal,
                                {static_cast<float>(bone), 1.0f, 0.0f, 0.0f});
            }
            if (sign > 0)
                part.indices.insert(part.indices.end(), {base, base + 1, base + 2, base + 2, base + 3, base});
            else
                part.indices.insert(part.indices.end(), {base, base + 2, base + 1, base + 2, base, base + 3});
        }
    }
}

vx_quat animal_about_axis(const vx_vec3& axis, float angle)
{
    const float s = std::sin(angle * 0.5f);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f)};
}

namespace
{

constexpr float pi = 3.14159265f;

// Keys at the start, middle and end of the cycle: each bone turns about `axis` by angle(bone) at
// the middle and back.
template <typename Angle>
anim_mesh_description::clip swing_clip(const std::string& name, std::size_t bones, const vx_vec3& axis,
                                       Angle angle)
{
    anim_mesh_description::clip clip;
    clip.name = name;
    for (std::uint32_t b = 0; b < bones; ++b)
    {
        anim_mesh_description::track& track = clip.tracks.emplace_back();
        track.bone = b;
        for (std::uint16_t frame : {std::uint16_t{0}, std::uint16_t{32768}, std::uint16_t{65535}})
        {
            const float t = frame == 32768 ? 1.0f : 0.0f;
            track.positions.push_back({frame, {}});
            track.rotations.push_back({frame, animal_about_axis(axis, angle(b) * t)});
        }
    }
    return clip;
}

struct fish_description
{
    const char* file;
    // +1: the head along +x (sharks); -1: along -x (the whale).
    float forward;
    float length;
    float half_width;
    vx_color body;
    vx_color belly;
    std::array<const char*, 5> clips;
};

constexpr std::array<fish_description, 5> fish{{
    {"animal_fish_shark.anim",
     1.0f,
     3.4f,
     0.38f,
     {96, 104, 118, 255},
     {220, 220, 225, 255},
     {"swimming", "attack_underwater", "swimming_aggressive", "beached", "deceased"}},
    {"animal_fish_shark_megalodon.anim",
     1.0f,
     3.4f,
     0.42f,
     {60, 64, 72, 255},
     {190, 190, 196, 255},
     {"swimming", "attack_underwater", "swimming_aggressive", "beached", "deceased"}},
    {"animal_fish_shark_halloween.anim",
     1.0f,
     3.4f,
     0.38f,
     {230, 110, 20, 255},
     {20, 20, 20, 255},
     {"swimming", "attack_underwater", "swimming_aggressive", "beached", "deceased"}},
    // The herring of the fish schools (drawn with its root scaled by 30).
    {"animal_fish_herring.anim",
     1.0f,
     0.12f,
     0.014f,
     {150, 160, 175, 255},
     {225, 228, 235, 255},
     {"swimming", "swimming_aggressive", "turn_right", "turn_left", "deceased"}},
    {"animal_blue_whale.anim",
     -1.0f,
     3.2f,
     0.4f,
     {70, 90, 130, 255},
     {170, 180, 200, 255},
     {"swimming", "turn_right", "turn_left", "beached", "deceased"}},
}};

// Bones: body (root), head ahead of it, tail behind, tail fin behind the tail.
anim_mesh_description fish_mesh(const fish_description& d)
{
    anim_mesh_description mesh;
    const float f = d.forward;
    const float l = d.length;
    const float w = d.half_width;
    struct plan
    {
        const char* name;
        std::int32_t parent;
        float offset;
    };
    const std::array<plan, 4> bones{
        {{"body", -1, 0.0f}, {"head", 0, 0.3f * l}, {"tail", 0, -0.25f * l}, {"tail_fin", 2, -0.2f * l}}};
    for (std::uint32_t b = 0; b < bones.size(); ++b)
    {
        anim_mesh_description::bone& bone = mesh.bones.emplace_back();
        bone.name = bones[b].name;
        bone.translation = {f * bones[b].offset, 0.0f, 0.0f};
        for (std::uint32_t c = 0; c < bones.size(); ++c)
        {
            if (bones[c].parent == static_cast<std::int32_t>(b))
                bone.children.push_back(c);
        }
    }
    anim_mesh_description::part& part = mesh.parts.emplace_back();
    part.name = "body";
    const auto span_x = [&](float a, float b) {
        return f > 0 ? std::array<float, 2>{a, b} : std::array<float, 2>{-b, -a};
    };
    const auto body = span_x(-0.25f * l, 0.3f * l);
    animal_put_box(part, {body[0], -w, -w}, {body[1], w, w}, d.body, 0);
    animal_put_box(part, {body[0], -w * 1.2f, -w * 0.8f}, {body[1], -w, w * 0.8f}, d.belly, 0);
    const auto head = span_x(0.3f * l, 0.5f * l);
    animal_put_box(part, {head[0], -w * 0.8f, -w * 0.7f}, {head[1], w * 0.6f, w * 0.7f}, d.body, 1);
    const auto tail = span_x(-0.45f * l, -0.25f * l);
    animal_put_box(part, {tail[0], -w * 0.5f, -w * 0.4f}, {tail[1], w * 0.5f, w * 0.4f}, d.body, 2);
    const auto fin = span_x(-0.55f * l, -0.45f * l);
    animal_put_box(part, {fin[0], -w * 1.5f, -w * 0.1f}, {fin[1], w * 1.5f, w * 0.1f}, d.body, 3);

    const vx_vec3 yaw{0.0f, 1.0f, 0.0f};
    const vx_vec3 roll{1.0f, 0.0f, 0.0f};
    for (const char* name : d.clips)
    {
        const std::string n = name;
        if (n == "swimming" || n == "swimming_aggressive")
        {
            const float a = n == "swimming" ? 0.25f : 0.5f;
            mesh.clips.push_back(
                swing_clip(n, bones.size(), yaw, [a](std::uint32_t b) { return b >= 2 ? a : 0.0f; }));
        }
        else if (n == "turn_right" || n == "turn_left")
        {
            const float a = n == "turn_right" ? -0.35f : 0.35f;
            mesh.clips.push_back(
                swing_clip(n, bones.size(), yaw, [a](std::uint32_t b) { return b == 0 ? 0.0f : a; }));
        }
        else if (n == "attack_underwater")
        {
            mesh.clips.push_back(swing_clip(n, bones.size(), {0.0f, 0.0f, 1.0f},
                                            [](std::uint32_t b) { return b == 1 ? 0.4f : 0.0f; }));
        }
        else if (n == "beached")
        {
            mesh.clips.push_back(
                swing_clip(n, bones.size(), yaw, [](std::uint32_t b) { return b >= 2 ? 0.8f : 0.0f; }));
        }
        else
        {
            // Deceased: on its back, still.
            mesh.clips.push_back(
                swing_clip(n, bones.size(), roll, [](std::uint32_t b) { return b == 0 ? 0.01f : 0.0f; }));
            for (anim_mesh_description::track& track : mesh.clips.back().tracks)
            {
                if (track.bone == 0)
                {
                    for (skinned_mesh_rotation_key& key : track.rotations)
                        key.rotation = animal_about_axis(roll, pi);
                }
            }
        }
    }
    return mesh;
}

// Rotation about z by an angle, as a 3x3.
vx_mat3 rotation_z(float angle)
{
    return vx_mat3_rotation_z(angle);
}

} // namespace

std::vector<std::pair<const char*, anim_mesh_description>> animal_meshes()
{
    std::vector<std::pair<const char*, anim_mesh_description>> meshes;
    for (const fish_description& d : fish)
        meshes.emplace_back(d.file, fish_mesh(d));
    return meshes;
}

anim_mesh_description kraken_mesh()
{
    anim_mesh_description mesh;
    constexpr std::array<std::uint32_t, 8> segments{5, 6, 7, 6, 5, 6, 7, 6};
    constexpr std::array<const char*, 8> arm_names{"leg_a", "leg_b", "leg_c", "leg_d",
                                                   "leg_e", "leg_f", "leg_g", "leg_h"};
    constexpr float segment_length = 4.2f;
    const vx_color mantle{150, 40, 50, 255};
    const vx_color arm{180, 70, 70, 255};

    // Bone 0: body; bone 1: head; then each arm's chain.
    {
        anim_mesh_description::bone& body = mesh.bones.emplace_back();
        body.name = "body";
        anim_mesh_description::bone& head = mesh.bones.emplace_back();
        head.name = "head";
        head.translation = {0.0f, 6.6f, 0.0f};
        mesh.bones[0].children.push_back(1);
    }
    // The head's shape: the capsule ahead of the bone; the body's: centred on it.
    skinned_mesh_joint body_shape;
    body_shape.bone = 0;
    body_shape.radius = 3.6f;
    body_shape.height = 6.0f;
    body_shape.swing_limit = 0.3f;
    body_shape.twist_limit = 0.2f;
    mesh.shapes.push_back(body_shape);
    skinned_mesh_joint head_shape;
    head_shape.bone = 1;
    head_shape.translation = {0.0f, 1.5f, 0.0f};
    head_shape.radius = 3.0f;
    head_shape.height = 2.4f;
    // Twist about the bone's y.
    head_shape.joint_frame_1 = rotation_z(pi * 0.5f);
    head_shape.swing_limit = 0.2f;
    head_shape.twist_limit = 0.1f;
    mesh.shapes.push_back(head_shape);

    anim_mesh_description::part& body_part = mesh.parts.emplace_back();
    body_part.name = "mantle";
    animal_put_box(body_part, {-3.6f, -4.8f, -3.6f}, {3.6f, 4.8f, 3.6f}, mantle, 0);
    animal_put_box(body_part, {-3.0f, 5.1f, -3.0f}, {3.0f, 10.2f, 3.0f}, mantle, 1);
    anim_mesh_description::part& arm_part = mesh.parts.emplace_back();
    arm_part.name = "arms";

    for (std::uint32_t a = 0; a < segments.size(); ++a)
    {
        const float angle = 2.0f * pi * static_cast<float>(a) / static_cast<float>(segments.size());
        const float cx = std::cos(angle);
        const float cz = std::sin(angle);
        float radius = 1.05f;
        // Model-space position of the segment's start.
        vx_vec3 at{3.4f * cx, -3.6f, 3.4f * cz};
        for (std::uint32_t s = 0; s < segments[a]; ++s)
        {
            const auto index = static_cast<std::uint32_t>(mesh.bones.size());
            anim_mesh_description::bone& bone = mesh.bones.emplace_back();
            bone.name = s == 0 ? arm_names[a] : std::string(arm_names[a]) + "_" + std::to_string(s);
            const vx_vec3 step{0.36f * cx, -segment_length, 0.36f * cz};
            bone.translation = s == 0 ? at : step;
            const std::uint32_t parent = s == 0 ? 0 : index - 1;
            mesh.bones[parent].children.push_back(index);
            if (s != 0)
                at = at + step;
            skinned_mesh_joint shape;
            shape.bone = static_cast<std::int32_t>(index);
            shape.translation = {0.0f, -segment_length * 0.5f, 0.0f};
            shape.radius = radius;
            shape.height = segment_length * 0.6f;
            // The joint's twist axis runs down the arm (x turned onto -y).
            shape.joint_frame_1 = rotation_z(-pi * 0.5f);
            shape.swing_limit = 0.5f;
            shape.twist_limit = 0.3f;
            mesh.shapes.push_back(shape);
            animal_put_box(arm_part, {at.x - radius, at.y - segment_length, at.z - radius},
                           {at.x + radius, at.y, at.z + radius}, arm, index);
            radius = std::max(0.3f, radius * 0.85f);
        }
    }
    // The one clip: the arms ripple about x, more towards their tips.
    const std::size_t bone_count = mesh.bones.size();
    mesh.clips.push_back(swing_clip("swim", bone_count, {1.0f, 0.0f, 0.0f},
                                    [](std::uint32_t b) { return b < 2 ? 0.0f : 0.08f; }));
    return mesh;
}
