/*
 * Walks the kind table from 0 to 104 and refills each kind's mesh slot, with the seasonal flags
 * picking which of three paths is read. The slots belong to the definition table, so loading again
 * replaces what is there. Refused files are gathered into the one summary line instead of being
 * logged one by one.
 */
#include "world/characters/creature_meshes.h"

#include "engine/core/capped_name_list.h"
#include "engine/core/data_file.h"
#include "engine/core/vx_log_output.h"
#include "world/characters/creature_definitions.h"

#include <string>

namespace
{

constexpr std::uint32_t seasonal_halloween = 0x1;
constexpr std::uint32_t seasonal_christmas = 0x2;

const vx_string& seasonal_choice(const c_creature_definition& definition, std::uint32_t flags)
{
    // Halloween is tested first, so flags of 3, with both bits set, still give the Halloween path.
    if ((flags & seasonal_halloween) != 0)
        return definition.mesh_path_halloween;
    if ((flags & seasonal_christmas) != 0)
        return definition.mesh_path_christmas;
    return definition.mesh_path;
}

} // namespace

std::int32_t load_creature_meshes(vx_fair_mutex& file_lock, c_resource_manager_deferred* resources,
                                  std::uint32_t seasonal_flags, vx_log_output* log)
{
    std::int32_t loaded = 0;
    capped_name_list refused(creature_meshes_refused_named);
    for (std::int32_t kind = 0; kind < creature_kind_count; ++kind)
    {
        // Neither lookup is tested for null below; that relies on the loop staying within the
        // valid kinds.
        const c_creature_definition* definition = creature_definition_find(kind);
        c_skinned_mesh_instance* mesh = creature_definition_mesh_slot(kind);
        const vx_string& path = seasonal_choice(*definition, seasonal_flags);
        // A kind whose file is missing now has no mesh, whatever an earlier load left.
        mesh->release();
        std::string reason;
        // The existence test takes the path with data/ in front, while load takes the bare table
        // path.
        vx_string full("data/");
        full.append(path);
        // Paths come from the fixed table; most kinds have no file in our data, which is no error.
        if (!data_file_missing(file_lock, data_location_rom, full) &&
            !mesh->load(file_lock, resources, path, reason))
        {
            refused.add("\"" + std::string(path.view()) + "\" of kind " + std::to_string(kind) + " (" +
                        reason + ")");
        }
        // Asking the mesh itself leaves missing and refused files uncounted alike.
        if (mesh->is_loaded())
            ++loaded;
    }
    if (log != nullptr)
    {
        std::string line = "Creature meshes: " + std::to_string(loaded) + " of " +
                           std::to_string(creature_kind_count) + " kinds loaded";
        if (!refused.empty())
            line += "; " + std::to_string(refused.count()) + " refused: " + refused.text();
        log->write((line + "\n").c_str());
    }
    return loaded;
}

void release_creature_meshes()
{
    for (std::int32_t kind = 0; kind < creature_kind_count; ++kind)
        creature_definition_mesh_slot(kind)->release();
}
