/*
 * Reads and writes the scene's "vehicles" and "test_location" elements, with one body for both
 * directions wherever the format allows it. Only the XML reading of the test location takes its
 * own path, because its three lists have the same element name.
 */
#include "world/scene/scene_elements.h"

#include "world/scene/test_location_record.h"
#include "world/scene/vehicle_registry.h"
#include "world/scene/world_state_lists.h"

void serialise_child_vehicles(vx_archive& archive, vx_xml_node* parent, vehicle_registry& registry)
{
    archive.serialise_child(parent, "vehicles",
                            [&](vx_xml_node* node)
                            {
                                archive.serialise_u32(node, "vehicle_counter", registry.vehicle_counter, 0);
                                registry.serialise(archive, node);
                                // Runs on reading only, and after the records are in, since it
                                // works on the whole loaded registry.
                                if (!archive.is_writing())
                                    (void)registry.settle_loaded_records();
                            });
}

namespace
{

// XML reading of the n-th inner list: every item of the name appends its "value".
void read_nth_id_list(vx_archive& archive, vx_xml_node* parent, std::uint32_t n, const char* entry_name,
                      vx_ring_array<std::uint32_t>& list)
{
    // Steps n siblings past the first, so n = 1 lands on the second inner element, the object
    // list. If there are fewer elements, inner ends up null.
    vx_xml_node* inner = vx_xml_document::first_child(parent, "test_location");
    for (std::uint32_t i = 0; i < n && inner != nullptr; ++i)
        inner = vx_xml_document::next_sibling(inner, "test_location");
    for (vx_xml_node* item = vx_xml_document::first_child(inner, entry_name); item != nullptr;
         item = vx_xml_document::next_sibling(item, entry_name))
    {
        std::uint32_t id = 0;
        archive.get_document()->serialise_attr_u32(item, "value", id, 0, true);
        // Ids are appended in file order, duplicates included, to whatever the list already holds.
        list.push_back(id);
    }
}

} // namespace

void serialise_child_test_location(vx_archive& archive, vx_xml_node* parent, test_location_record& location)
{
    archive.serialise_child(
        parent, "test_location",
        [&](vx_xml_node* node)
        {
            // Position alone tells the three lists apart here, so the numbers 0, 1 and 2 must
            // match the order in which they are written below.
            if (archive.is_xml() && !archive.is_writing())
            {
                read_nth_id_list(archive, node, 0, "vehicle", location.vehicle_ids);
                read_nth_id_list(archive, node, 1, "object", location.object_ids);
                read_nth_id_list(archive, node, 2, "zone", location.zone_ids);
                return;
            }
            archive.serialise_u32_list(node, "test_location", "vehicle", location.vehicle_ids);
            archive.serialise_u32_list(node, "test_location", "object", location.object_ids);
            archive.serialise_u32_list(node, "test_location", "zone", location.zone_ids);
        });
}
