/*
 * Empties a vehicle's network lists through the set's own free(), and passes one fluid network's
 * contents through an archive in either direction.
 */
#include "vehicle/file/c_vehicle_network_set.h"

void vehicle_list_set_free(c_vehicle_network_set& set)
{
    // The set's destructor calls free() again, so it must accept lists already emptied here.
    set.free();
}

void serialise_child_f_island(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* parent,
                              const char* name, c_vehicle_fluid_network& network)
{
    archive.serialise_child(parent, name,
                            [&](vx_xml_node* element)
                            {
                                // Tested inside the callback, so the child itself is requested
                                // whatever the flags.
                                if (context.test_flag(serialise_flag_runtime_state))
                                {
                                    archive.serialise_child(element, "volume", network.contents);
                                }
                            });
}
