#include "world/objects/c_mineral_manager.h"

void c_mineral_manager::serialise(vx_archive& archive, vx_xml_node* node)
{
    archive.serialise_list(node, "minerals", "r", rocks);
}
