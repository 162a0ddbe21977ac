#pragma once
// The sea animals' meshes the anim tool writes: the shark files and the whale file by name, and
// the kraken, whose image the build stores in the program.

#include "world/characters/skinned/anim_file_writer.h"

#include <utility>
#include <vector>

[[nodiscard]] std::vector<std::pair<const char*, anim_mesh_description>> animal_meshes();
[[nodiscard]] anim_mesh_description kraken_mesh();
