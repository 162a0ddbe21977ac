// anim_tool: writes the project's own ".anim" meshes and checks ".anim" files.
//
//   anim_tool write <rom data folder>   writes the meshes described below into <folder>/meshes/
//   anim_tool check <files>...          reads each file through the real reader and prints its
//                                       counts or the refusal reason; exit 1 when any is refused
//
// The creature meshes are small four-legged figures: a box body, a skeleton of root, spine, neck,
// head, tail and four legs, a capsule on every bone and the clips "idle", "walk", "run" and "sit",
// one name in upper case to keep the readers' case folding honest.

#include "world/characters/skinned/c_skinned_mesh_data.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

struct creature_description
{
    const char* file;
    // Half extents of the body box (x across, y up, z forward), metres.
    float half_width;
    float half_height;
    float half_length;
    float leg_length;
    // Vertex colour of the body.
    std::array<std::uint8_t, 4> colour;
    // The clip written in upper case.
    const char* upper_clip;
};

constexpr std::array<creature_description, 3> creatures{{
    {"animal_badger.anim", 0.12f, 0.1f, 0.3f, 0.06f, {90, 90, 96, 255}, "IDLE"},
    {"animal_bear_grizly.anim", 0.3f, 0.35f, 0.7f, 0.35f, {110, 72, 40, 255}, "WALK"},
    {"animal_hare_arctic.anim", 0.08f, 0.1f, 0.15f, 0.08f, {240, 240, 245, 255}, "SIT"},
}};

using rotation9 = std::array<float, 9>;
constexpr rotation9 identity{1, 0, 0, 0, 1, 0, 0, 0, 1};

void put_f32(std::vector<std::uint8_t>& out, float value)
{
    std::uint8_t bytes[4];
    std::memcpy(bytes, &value, 4);
    out.insert(out.end(), bytes, bytes + 4);
}

// One 52-byte vertex: position, colour, 8 unused bytes, normal, bone weighting (bone, weight, 0, 0).
void put_vertex(std::vector<std::uint8_t>& out, const std::array<float, 3>& position,
                const std::array<std::uint8_t, 4>& colour, const std::array<float, 3>& normal, float bone)
{
    for (float value : position)
        put_f32(out, value);
    out.insert(out.end(), colour.begin(), colour.end());
    out.insert(out.end(), 8, 0);
    for (float value : normal)
        put_f32(out, value);
    for (float value : {bone, 1.0f, 0.0f, 0.0f})
        put_f32(out, value);
}

// A box around the spine: 24 vertices (4 per face, flat normals), 12 triangles.
c_skinned_mesh_data::part_record body_part(const creature_description& d)
{
    c_skinned_mesh_data::part_record part;
    part.name = "body";
    const float y = d.leg_length + d.half_height;
    for (int axis = 0; axis < 3; ++axis)
    {
        for (float sign : {-1.0f, 1.0f})
        {
            const auto base = static_cast<std::uint16_t>(part.vertex_count());
            std::array<float, 3> normal{};
            normal[static_cast<std::size_t>(axis)] = sign;
            const int u = (axis + 1) % 3;
            const int v = (axis + 2) % 3;
            for (auto [su, sv] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}})
            {
                std::array<float, 3> unit{};
                unit[static_cast<std::size_t>(axis)] = sign;
                unit[static_cast<std::size_t>(u)] = su;
                unit[static_cast<std::size_t>(v)] = sv * sign;
                put_vertex(part.vertex_bytes,
                           {unit[0] * d.half_width, y + unit[1] * d.half_height, unit[2] * d.half_length},
                           d.colour, normal, 1.0f);
            }
            for (std::uint16_t i : {0, 1, 2, 0, 2, 3})
                part.indices.push_back(static_cast<std::uint16_t>(base + i));
        }
    }
    return part;
}

struct bone_plan
{
    const char* name;
    std::int32_t parent;
    std::array<float, 3> offset;
    float radius;
    float height;
};

std::vector<bone_plan> skeleton(const creature_description& d)
{
    const float w = d.half_width;
    const float l = d.half_length;
    const float h = d.half_height;
    const float legs = d.leg_length;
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
std::array<float, 4> about_x(float angle)
{
    return {std::sin(angle * 0.5f), 0.0f, 0.0f, std::cos(angle * 0.5f)};
}

// Keys at the start, middle and end of the cycle: legs swing by `swing` (opposite pairs in
// opposite phase), the body drops by `drop` and the spine pitches by `pitch`.
c_skinned_mesh_data::animation_record clip(const std::string& name, const std::vector<bone_plan>& bones,
                                           float swing, float drop, float pitch)
{
    c_skinned_mesh_data::animation_record animation;
    animation.name = name;
    for (std::uint32_t b = 0; b < bones.size(); ++b)
    {
        c_skinned_mesh_data::track_record& track = animation.tracks.emplace_back();
        track.bone = b;
        const bool leg = b >= 5;
        const float phase = (b == 5 || b == 8) ? 1.0f : -1.0f;
        for (std::uint16_t frame : {std::uint16_t{0}, std::uint16_t{32768}, std::uint16_t{65535}})
        {
            const float t = frame == 32768 ? 1.0f : 0.0f;
            std::array<float, 3> position = bones[b].offset;
            if (b == 1)
                position[1] -= drop * t;
            track.position_keys.push_back({frame, position});
            float angle = 0.0f;
            if (leg)
                angle = swing * phase * (t * 2.0f - 1.0f);
            else if (b == 1)
                angle = pitch * t;
            track.rotation_keys.push_back({frame, about_x(angle)});
        }
    }
    return animation;
}

c_skinned_mesh_data creature_mesh(const creature_description& d)
{
    c_skinned_mesh_data data;
    data.parts.push_back(body_part(d));
    const std::vector<bone_plan> bones = skeleton(d);
    for (std::uint32_t b = 0; b < bones.size(); ++b)
    {
        c_skinned_mesh_data::bone_record& bone = data.bones.emplace_back();
        bone.name = bones[b].name;
        bone.rotation = identity;
        bone.translation = bones[b].offset;
        for (std::uint32_t c = 0; c < bones.size(); ++c)
        {
            if (bones[c].parent == static_cast<std::int32_t>(b))
                bone.children.push_back(c);
        }
        c_skinned_mesh_data::bone_shape_record& shape = data.bone_shapes.emplace_back();
        shape.bone = static_cast<std::int32_t>(b);
        shape.radius = bones[b].radius;
        shape.height = bones[b].height;
        shape.swing_limit = 0.6f;
        shape.twist_limit = 0.3f;
    }
    const std::array<std::pair<const char*, std::array<float, 3>>, 4> clips{{
        {"idle", {0.0f, 0.01f, 0.05f}},
        {"walk", {0.4f, 0.01f, 0.0f}},
        {"run", {0.9f, 0.03f, 0.05f}},
        {"sit", {0.1f, d.leg_length * 0.5f, -0.6f}},
    }};
    for (const auto& [name, motion] : clips)
    {
        std::string clip_name = name;
        if (clip_name.size() == std::strlen(d.upper_clip) &&
            std::equal(clip_name.begin(), clip_name.end(), d.upper_clip,
                       [](char a, char b) { return a == static_cast<char>(b - 'A' + 'a'); }))
            clip_name = d.upper_clip;
        data.animations.push_back(clip(clip_name, bones, motion[0], motion[1], motion[2]));
    }
    return data;
}

int write_meshes(const std::filesystem::path& data_folder)
{
    const std::filesystem::path folder = data_folder / "meshes";
    std::filesystem::create_directories(folder);
    for (const creature_description& d : creatures)
    {
        const std::vector<std::uint8_t> bytes = creature_mesh(d).write();
        const std::filesystem::path path = folder / d.file;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out)
        {
            std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
            return 1;
        }
        std::printf("%s: %zu bytes\n", path.c_str(), bytes.size());
    }
    return 0;
}

int check_files(int count, char** files)
{
    int status = 0;
    for (int i = 0; i < count; ++i)
    {
        std::ifstream in(files[i], std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        c_skinned_mesh_data data;
        std::string reason;
        if (!in.good() && !in.eof())
            reason = "the file cannot be read";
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
            vertices += part.vertex_count();
            triangles += part.indices.size() / 3;
        }
        std::printf("%s: %zu parts, %zu vertices, %zu triangles, %zu bones, %zu clips, %zu shapes\n",
                    files[i], data.parts.size(), vertices, triangles, data.bones.size(),
                    data.animations.size(), data.bone_shapes.size());
    }
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "write") == 0)
        return write_meshes(argv[2]);
    if (argc >= 3 && std::strcmp(argv[1], "check") == 0)
        return check_files(argc - 2, argv + 2);
    std::fprintf(stderr, "usage: anim_tool write <rom data folder> | anim_tool check <files>...\n");
    return 2;
}
