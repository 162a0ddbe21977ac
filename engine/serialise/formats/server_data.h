#pragma once
// The server configuration file's one element: "server_data", a child of the document, holding
// the configuration's keys as attributes and its player and add-on lists as child elements
// (config_lists.h). Generic over the configuration record, which brings
// `void serialise(vx_xml_document&, vx_xml_node*)`.

#include "engine/serialise/vx_xml_document.h"

template <typename Config>
concept vx_server_data_record = requires(Config& config, vx_xml_document& document, vx_xml_node* node)
{
    config.serialise(document, node);
};

// Writing appends "server_data" to the parent and writes the configuration into it; reading
// finds "server_data" and reads the configuration from it, and does nothing without one. Further
// arguments go to the record's serialise.
template <vx_server_data_record Config, typename... Extra>
void serialise_server_data(vx_xml_document& document, vx_xml_node* parent, Config& config, Extra&&... extra)
{
    document.serialise_elem(parent, "server_data",
                            [&](vx_xml_node* element) { config.serialise(document, element, extra...); });
}
