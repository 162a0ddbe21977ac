#pragma once
// character_mesh_library: where a character's part meshes come from. The file library reads
// ".anim" files below "rom/" on the calling thread under the file lock; tests give their own.

#include "engine/core/vx_string.h"

#include <string>
#include <vector>

class c_character_part_mesh;
class c_resource_manager_deferred;
class vx_fair_mutex;
class vx_log_output;

class character_mesh_library
{
public:
    // Loads the part from the named mesh; false leaves the part not loaded with what it held.
    virtual bool load(c_character_part_mesh& part, c_resource_manager_deferred* resources,
                      const vx_string& name) = 0;

protected:
    ~character_mesh_library() = default;
};

class character_mesh_files final : public character_mesh_library
{
public:
    // A file that cannot be read is not read again; one that is there but refused writes one line
    // naming it to `log` (null: the console), one the game data lacks none (the start counted it).
    // Names come only from the fixed mesh tables, so the list stays small.
    explicit character_mesh_files(vx_fair_mutex& file_lock, vx_log_output* log = nullptr)
        : m_file_lock(file_lock), m_log(log)
    {
    }

    bool load(c_character_part_mesh& part, c_resource_manager_deferred* resources,
              const vx_string& name) override;

private:
    vx_fair_mutex& m_file_lock;
    vx_log_output* m_log;
    std::vector<std::string> m_missing;
};
