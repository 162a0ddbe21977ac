#include "engine/serialise/formats/config_lists.h"

void serialise_id_list(vx_xml_document& document, vx_xml_node* parent, const char* list_name,
                       vx_ring_array<std::uint64_t>& list)
{
    document.serialise_list(parent, list_name, "id", list,
                            [&](std::uint64_t& id, vx_xml_node* element)
                            { document.serialise_attr_u64(element, "value", id, 0); });
}
