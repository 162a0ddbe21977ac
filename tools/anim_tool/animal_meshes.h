#pragma once
// The animals' meshes the anim tool writes: the shark files, the whale file and the birds by name,
// and the kraken, whose image the build stores in the program.

#include "world/characters/skinned/anim_file_writer.h"

#include <utility>
#include <vector>

[[nodiscard]] std::vector<std::pair<const char*, anim_mesh_description>> animal_meshes();
// The ten birds' meshes by file name (bird_meshes.cpp).
[[nodiscard]] std::vector<std::pair<const char*, anim_mesh_description>> bird_meshes();

// A box [lo, hi] in model space, weighted wholly to one bone: 24 vertices, 12 triangles.
void animal_put_box(anim_mesh_description::part& part, const vx_vec3& lo, const vx_vec3& hi,
                    const vx_color& colour, std::uint32_t bone);
// The rotation by `angle` radians about the unit axis.
[[nodiscard]] vx_quat animal_about_axis(const vx_vec3& axis, float angle);
[[nodiscard]] anim_mesh_description kraken_mesh();
