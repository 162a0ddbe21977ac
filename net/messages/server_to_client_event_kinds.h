#pragma once
// Server-to-client event kinds. Each declares its fields in body order and its type id.

#include "net/messages/c_server_to_client_event.h"

#include <concepts>
#include <cstdint>

// Kind T with its type id and defaults.
template <typename T>
concept server_to_client_event_kind = std::derived_from<T, c_server_to_client_event> && requires
{
    {
        T::kind_id
        } -> std::convertible_to<std::uint32_t>;
};

// 1: a chat line.
class c_server_to_client_event_chat_message final : public c_server_to_client_event
{
public:
    static constexpr std::uint32_t kind_id = 1;
    c_server_to_client_event_chat_message() : c_server_to_client_event(kind_id) {}
    void serialise(vx_binary_stream& stream) override
    {
        serialise_event_fields(stream, message, sender_name);
    }

    vx_string message;
    vx_string sender_name;
};

// 9: the client may spawn its character now. No body.
class c_server_to_client_event_notify_ready_to_spawn final : public c_server_to_client_event
{
public:
    static constexpr std::uint32_t kind_id = 9;
    c_server_to_client_event_notify_ready_to_spawn() : c_server_to_client_event(kind_id) {}
    void serialise(vx_binary_stream&) override {}
};

// 42: a vehicle left the world.
class c_server_to_client_event_remove_vehicle final : public c_server_to_client_event
{
public:
    static constexpr std::uint32_t kind_id = 42;
    c_server_to_client_event_remove_vehicle() : c_server_to_client_event(kind_id) {}
    void serialise(vx_binary_stream& stream) override { serialise_event_fields(stream, vehicle_id); }

    std::uint32_t vehicle_id = 0;
};
