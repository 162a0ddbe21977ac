#pragma once
// The body routine of the message kinds, for the files that instantiate them: each declaration
// header of kinds has a .cpp beside it that includes this and instantiates every kind it declares
// (a kind left out there fails to link). Other files see only the routine's declaration.

#include "net/messages/c_client_to_server_request.h"
#include "net/messages/c_network_message.h"
#include "net/messages/c_server_to_client_event.h"
#include "net/messages/message_body.h"

template <typename Kind, std::uint32_t Id>
void c_server_to_client_event_body<Kind, Id>::serialise(vx_binary_stream& stream)
{
    serialise_body(stream, static_cast<Kind&>(*this).fields());
}

template <typename Kind, std::uint32_t Id>
void c_client_to_server_request_body<Kind, Id>::serialise(vx_binary_stream& stream)
{
    serialise_body(stream, static_cast<Kind&>(*this).fields());
}

template <typename Kind, std::uint32_t Id>
void c_network_message_body<Kind, Id>::serialise(vx_binary_stream& stream)
{
    serialise_body(stream, static_cast<Kind&>(*this).fields());
}
