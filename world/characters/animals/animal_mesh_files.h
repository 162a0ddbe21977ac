#pragma once
// animal_mesh_files: the animal meshes read from the rom's data folder, each file once: its bytes
// are kept (four files at most), so spawning a hundred sharks reads one file. A file that cannot be
// read writes one line naming it and is not read again.

#include "world/characters/animals/c_scene_object_animal.h"

#include <string>
#include <vector>

class vx_fair_mutex;
class vx_log_output;

class animal_mesh_files final : public animal_mesh_library
{
public:
    explicit animal_mesh_files(vx_fair_mutex& file_lock, vx_log_output* log = nullptr)
        : m_file_lock(file_lock), m_log(log)
    {
    }

    bool load(c_skinned_mesh_instance& mesh, c_resource_manager_deferred* resources,
              const char* path) override;

private:
    struct file
    {
        std::string path;
        // Empty when it could not be read or was refused.
        std::vector<std::uint8_t> bytes;
    };
    vx_fair_mutex& m_file_lock;
    vx_log_output* m_log;
    std::vector<file> m_files;
};
