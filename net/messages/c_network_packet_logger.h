#pragma once
// c_network_packet_logger: the traffic tables of the network api, one entry per message kind,
// request type and event type, each with its name and counters. A plain record for now: it is
// built with every entry named and every counter zero. Entries carry names and numbers only; no
// field of a message (a handshake's password above all) is ever kept here.

#include "net/messages/c_client_to_server_request.h"
#include "net/messages/c_network_message.h"
#include "net/messages/c_server_to_client_event.h"

#include <array>
#include <cstdint>

struct c_traffic_counters
{
    std::uint64_t count = 0;
    std::uint64_t bytes = 0;
};

struct c_traffic_entry
{
    // "none" at index 0; empty for an id without a name text.
    const char* name = "";
    c_traffic_counters counters;
};

class c_network_packet_logger
{
public:
    static constexpr std::uint32_t message_table_count = 4;

    using message_table = std::array<c_traffic_entry, network_message_kind_count + 1>;
    using request_table = std::array<c_traffic_entry, client_to_server_request_type_count + 1>;
    using event_table = std::array<c_traffic_entry, server_to_client_event_type_count + 1>;

    c_network_packet_logger();

    std::array<message_table, message_table_count> message_tables;
    request_table requests;
    event_table events;
};
