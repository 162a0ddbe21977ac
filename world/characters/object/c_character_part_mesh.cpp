#include "world/characters/object/c_character_part_mesh.h"

void c_character_part_mesh::release(c_resource_manager_deferred* /*resources*/)
{
    // The instance makes no GPU geometry yet, so there is nothing to queue.
    m_loaded = false;
    m_name = vx_string();
    ++m_release_count;
}

void c_character_part_mesh::mark_loaded(const vx_string& name)
{
    // The instance resolved its references when it built the new skeleton.
    m_loaded = true;
    m_name = name;
}
