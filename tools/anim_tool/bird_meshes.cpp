// The ten birds' meshes: a box body with a belly, a head with its bill, a tail and two wings of two
// boxes each, facing +x with the wings along z; bones "body" (root), "head", "tail", "wing_l",
// "wing_l_tip", "wing_r" and "wing_r_tip". The clips are the six a bird plays: "sitting_idle" and
// "preening_idle" with the wings folded back along the body, "taking_off", "flapping", "gliding"
// and "landing". Sizes are a third of the bird's, as birds are drawn at three times their scale.

#include "tools/anim_tool/animal_meshes.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

namespace
{

struct bird_description
{
    const char* file;
    // Body length and half wing span, model units.
    float length;
    float half_span;
    float bill;
    vx_color body;
    vx_color belly;
    vx_color wing;
    vx_color head;
    vx_color bill_colour;
};

constexpr vx_color white{240, 240, 236, 255};
constexpr vx_color gull_grey{150, 158, 168, 255};
constexpr vx_color yellow{232, 196, 60, 255};

constexpr std::array<bird_description, 10> birds{{
    {"animal_bird_albatross.anim",
     0.27f,
     0.95f,
     0.07f,
     white,
     white,
     {70, 66, 62, 255},
     white,
     {236, 200, 150, 255}},
    {"animal_bird_pelican.anim",
     0.4f,
     0.8f,
     0.2f,
     white,
     white,
     {200, 200, 196, 255},
     white,
     {236, 170, 70, 255}},
    {"animal_bird_pelican_01.anim",
     0.36f,
     0.72f,
     0.18f,
     {170, 160, 150, 255},
     {200, 194, 186, 255},
     {120, 112, 104, 255},
     white,
     {222, 150, 80, 255}},
    {"animal_bird_puffin.anim",
     0.11f,
     0.18f,
     0.03f,
     {30, 30, 34, 255},
     white,
     {30, 30, 34, 255},
     {220, 220, 220, 255},
     {236, 100, 40, 255}},
    {"animal_bird_swallow.anim",
     0.07f,
     0.11f,
     0.01f,
     {30, 40, 90, 255},
     {236, 220, 200, 255},
     {26, 32, 70, 255},
     {170, 50, 40, 255},
     {20, 20, 20, 255}},
    {"animal_bird_seagull.anim", 0.16f, 0.4f, 0.04f, white, white, gull_grey, white, yellow},
    {"animal_bird_seagull_01.anim", 0.17f, 0.42f, 0.04f, white, white, {110, 116, 124, 255}, white, yellow},
    {"animal_bird_seagull_02.anim",
     0.15f,
     0.38f,
     0.04f,
     {226, 226, 222, 255},
     white,
     {176, 182, 190, 255},
     white,
     yellow},
    {"animal_bird_seagull_03.anim",
     0.16f,
     0.4f,
     0.04f,
     {190, 180, 168, 255},
     {214, 206, 196, 255},
     {140, 128, 114, 255},
     {190, 180, 168, 255},
     {60, 60, 60, 255}},
    {"animal_bird_seagull_04.anim", 0.18f, 0.44f, 0.045f, white, white, {60, 64, 70, 255}, white, yellow},
}};

enum bird_bone : std::uint32_t
{
    body,
    head,
    tail,
    wing_l,
    wing_l_tip,
    wing_r,
    wing_r_tip,
    bird_bone_count,
};

const vx_vec3 axis_x{1.0f, 0.0f, 0.0f};
const vx_vec3 axis_y{0.0f, 1.0f, 0.0f};
const vx_vec3 axis_z{0.0f, 0.0f, 1.0f};

// A bone's rotation at the cycle's ends and at its middle.
struct bone_swing
{
    vx_vec3 axis;
    float ends;
    float middle;
};

using bird_pose = std::array<bone_swing, bird_bone_count>;

anim_mesh_description::clip bird_clip(const char* name, const bird_pose& pose)
{
    anim_mesh_description::clip clip;
    clip.name = name;
    for (std::uint32_t b = 0; b < bird_bone_count; ++b)
    {
        anim_mesh_description::track& track = clip.tracks.emplace_back();
        track.bone = b;
        for (std::uint16_t frame : {std::uint16_t{0}, std::uint16_t{32768}, std::uint16_t{65535}})
        {
            const float angle = frame == 32768 ? pose[b].middle : pose[b].ends;
            track.positions.push_back({frame, {}});
            track.rotations.push_back({frame, animal_about_axis(pose[b].axis, angle)});
        }
    }
    return clip;
}

// Wings raised by `up` at the ends and lowered to `down` at the middle (left about -x, right
// about +x), tips following by `tip`; the body pitched nose-up by `pitch`.
bird_pose wing_beat(float up, float down, float tip, float pitch)
{
    bird_pose pose{};
    for (bone_swing& s : pose)
        s = {axis_x, 0.0f, 0.0f};
    pose[body] = {axis_z, pitch, pitch};
    pose[wing_l] = {axis_x, -up, down};
    pose[wing_r] = {axis_x, up, -down};
    pose[wing_l_tip] = {axis_x, -tip, tip};
    pose[wing_r_tip] = {axis_x, tip, -tip};
    return pose;
}

// Wings folded back along the body; the head turning by `turn` about its own tilted axis.
bird_pose folded(float turn)
{
    bird_pose pose{};
    for (bone_swing& s : pose)
        s = {axis_x, 0.0f, 0.0f};
    pose[wing_l] = {axis_y, -1.45f, -1.4f};
    pose[wing_r] = {axis_y, 1.45f, 1.4f};
    pose[wing_l_tip] = {axis_y, -0.1f, -0.1f};
    pose[wing_r_tip] = {axis_y, 0.1f, 0.1f};
    const float n = std::sqrt(0.3f * 0.3f + 1.0f);
    pose[head] = {{0.3f / n, 1.0f / n, 0.0f}, 0.0f, turn};
    pose[tail] = {axis_z, 0.0f, 0.05f};
    return pose;
}

anim_mesh_description bird_mesh(const bird_description& d)
{
    const float l = d.length;
    const float h = d.half_span;
    anim_mesh_description mesh;
    struct plan
    {
        const char* name;
        std::int32_t parent;
        vx_vec3 offset;
    };
    const std::array<plan, bird_bone_count> bones{{{"body", -1, {}},
                                                   {"head", body, {0.45f * l, 0.1f * l, 0.0f}},
                                                   {"tail", body, {-0.5f * l, 0.0f, 0.0f}},
                                                   {"wing_l", body, {0.0f, 0.1f * l, 0.15f * l}},
                                                   {"wing_l_tip", wing_l, {0.0f, 0.0f, 0.5f * h}},
                                                   {"wing_r", body, {0.0f, 0.1f * l, -0.15f * l}},
                                                   {"wing_r_tip", wing_r, {0.0f, 0.0f, -0.5f * h}}}};
    for (std::uint32_t b = 0; b < bones.size(); ++b)
    {
        anim_mesh_description::bone& bone = mesh.bones.emplace_back();
        bone.name = bones[b].name;
        bone.translation = bones[b].offset;
        for (std::uint32_t c = 0; c < bones.size(); ++c)
        {
            if (bones[c].parent == static_cast<std::int32_t>(b))
                bone.children.push_back(c);
        }
    }
    anim_mesh_description::part& part = mesh.parts.emplace_back();
    part.name = "bird";
    animal_put_box(part, {-0.5f * l, -0.05f * l, -0.15f * l}, {0.45f * l, 0.2f * l, 0.15f * l}, d.body, body);
    animal_put_box(part, {-0.4f * l, -0.15f * l, -0.12f * l}, {0.4f * l, -0.05f * l, 0.12f * l}, d.belly,
                   body);
    animal_put_box(part, {0.4f * l, 0.05f * l, -0.1f * l}, {0.7f * l, 0.32f * l, 0.1f * l}, d.head, head);
    animal_put_box(part, {0.7f * l, 0.12f * l, -0.035f * l}, {0.7f * l + d.bill, 0.2f * l, 0.035f * l},
                   d.bill_colour, head);
    animal_put_box(part, {-0.85f * l, 0.02f * l, -0.12f * l}, {-0.45f * l, 0.07f * l, 0.12f * l}, d.wing,
                   tail);
    const float chord = std::min(0.45f * l, 0.4f * h);
    for (const float side : {1.0f, -1.0f})
    {
        const std::uint32_t inner = side > 0 ? wing_l : wing_r;
        const float root = 0.15f * l;
        const float z0 = side * root;
        const float z1 = side * (root + 0.5f * h);
        const float z2 = side * (root + h);
        animal_put_box(part, {-0.5f * chord, 0.08f * l, std::min(z0, z1)},
                       {0.5f * chord, 0.12f * l, std::max(z0, z1)}, d.wing, inner);
        animal_put_box(part, {-0.6f * chord, 0.08f * l, std::min(z1, z2)},
                       {0.3f * chord, 0.11f * l, std::max(z1, z2)}, d.wing, inner + 1);
    }
    mesh.clips.push_back(bird_clip("sitting_idle", folded(0.15f)));
    mesh.clips.push_back(bird_clip("preening_idle", folded(1.9f)));
    mesh.clips.push_back(bird_clip("taking_off", wing_beat(1.1f, 0.9f, 0.4f, 0.35f)));
    mesh.clips.push_back(bird_clip("flapping", wing_beat(0.7f, 0.7f, 0.3f, 0.0f)));
    mesh.clips.push_back(bird_clip("gliding", wing_beat(0.1f, -0.02f, 0.05f, 0.0f)));
    mesh.clips.push_back(bird_clip("landing", wing_beat(1.2f, 0.3f, 0.5f, 0.5f)));
    return mesh;
}

} // namespace

std::vector<std::pair<const char*, anim_mesh_description>> bird_meshes()
{
    std::vector<std::pair<const char*, anim_mesh_description>> meshes;
    for (const bird_description& d : birds)
        meshes.emplace_back(d.file, bird_mesh(d));
    return meshes;
}
