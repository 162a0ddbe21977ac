/*
 * Builds animal meshes from files under the data folder and keeps each file's bytes by path, so
 * later loads build from memory. The first load of a path settles whether it is usable for as long
 * as this object lives.
 */
#include "world/characters/animals/animal_mesh_files.h"

#include "engine/core/data_file.h"
#include "engine/core/vx_array.h"
#include "engine/core/vx_log_output.h"

bool animal_mesh_files::load(c_skinned_mesh_instance& mesh, c_resource_manager_deferred* resources,
                             const char* path)
{
    const file* found = nullptr;
    for (const file& f : m_files)
    {
        if (f.path == path)
            found = &f;
    }
    if (found == nullptr)
    {
        // The entry is listed before the read, so a failure leaves it with empty bytes and the
        // next call for that path finds it.
        file& added = m_files.emplace_back();
        added.path = path;
        vx_array<std::uint8_t> bytes;
        std::string reason;
        vx_string full("data/");
        full.append(vx_string(path));
        if (read_data_file(m_file_lock, data_location_rom, full, bytes))
            reason = "the file cannot be read";
        else if (!mesh.build(resources, {bytes.data(), bytes.size()}, reason))
            reason = "the file is refused: " + reason;
        else
            added.bytes.assign(bytes.data(), bytes.data() + bytes.size());
        if (!reason.empty())
        {
            const std::string line = "[WARNING] animal mesh \"" + std::string(path) + "\": " + reason + "\n";
            log_or_console(m_log).write(line.c_str());
            mesh.destroy();
            return false;
        }
        return true;
    }
    // Empty bytes mark an earlier failure: answer without reading or logging again.
    if (found->bytes.empty())
        return false;
    std::string reason;
    return mesh.build(resources, {found->bytes.data(), found->bytes.size()}, reason);
}
