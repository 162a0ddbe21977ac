#pragma once
// Shared pieces of the animal suites: a mesh library reading the committed meshes from the source
// tree, a log that keeps its lines, and a still, flat sea.

#include "engine/core/vx_log_output.h"
#include "world/characters/animals/c_scene_object_animal.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class animal_source_meshes final : public animal_mesh_library
{
public:
    bool load(c_skinned_mesh_instance& mesh, c_resource_manager_deferred* resources,
              const char* path) override
    {
        paths.emplace_back(path);
        std::ifstream in(std::string(MV_SOURCE_DIR) + "/rom/data/" + path, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        std::string reason;
        return !bytes.empty() && mesh.build(resources, {bytes.data(), bytes.size()}, reason);
    }

    std::vector<std::string> paths;
};

class animal_test_log final : public vx_log_output
{
public:
    void write(const char* text) override { lines.emplace_back(text); }
    [[nodiscard]] const char* name() const override { return "test"; }

    std::vector<std::string> lines;
};
