/*
 * Names every entry of the traffic tables at construction by asking the matching name function for
 * each id; the counters keep their zero defaults.
 */
#include "net/messages/c_network_packet_logger.h"

namespace
{

template <std::size_t N, typename Name>
void name_entries(std::array<c_traffic_entry, N>& table, Name name)
{
    // Set by hand, so that index 0 reads the same in all tables.
    table[0].name = "none";
    for (std::uint32_t id = 1; id < N; ++id)
    {
        table[id].name = name(id);
    }
}

} // namespace

c_network_packet_logger::c_network_packet_logger()
{
    for (message_table& table : message_tables)
    {
        name_entries(table, network_message_kind_name);
    }
    name_entries(requests, client_to_server_request_name);
    name_entries(events, server_to_client_event_label);
}
