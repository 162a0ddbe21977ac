#include "world/objects/c_mineral_manager.h"

void c_mineral_manager::serialise(vx_archive& archive, vx_xml_node* node)
{
    archive.serialise_list(node, "minerals", "r", rocks);
    // A stream that ended inside a rock holds only the rocks before it.
    if (archive.is_binary() && !archive.is_writing() && archive.overrun() && !rocks.empty())
        rocks.pop_back();
}
