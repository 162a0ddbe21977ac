#pragma once
// Server-to-client event kinds with type ids 1 to 86, each with its fields in wire order and the
// defaults it reads short with.

#include "net/messages/c_server_to_client_event.h"

#include <cstdint>

// 1: a chat line.
class c_server_to_client_event_chat_message final
    : public c_server_to_client_event_body<c_server_to_client_event_chat_message, 1>
{
public:
    static constexpr const char* label = "chat_message";
    auto fields() { return body_fields(message, sender_name); }

    vx_string message;
    vx_string sender_name;
};

// 9: the client may spawn its character now. No body.
class c_server_to_client_event_notify_ready_to_spawn final
    : public c_server_to_client_event_body<c_server_to_client_event_notify_ready_to_spawn, 9>
{
public:
    static constexpr const char* label = "notify_ready_to_spawn";
    auto fields() { return body_fields(); }
};

// 42: a vehicle left the world.
class c_server_to_client_event_remove_vehicle final
    : public c_server_to_client_event_body<c_server_to_client_event_remove_vehicle, 42>
{
public:
    static constexpr const char* label = "remove_vehicle";
    auto fields() { return body_fields(vehicle_id); }

    std::uint32_t vehicle_id = 0;
};

// In type id order.
using server_to_client_events_1_86 =
    message_kind_list<c_server_to_client_event_chat_message, c_server_to_client_event_notify_ready_to_spawn,
                      c_server_to_client_event_remove_vehicle>;
