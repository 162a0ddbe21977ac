#pragma once
// Datagrams tests send by hand: a connect request as a client sends it, and what proves a
// client's address to a host.

#include "net/transport/transport_packet.h"

#include <cstdint>

// No token yet, then the connect request packet with the client's token.
[[nodiscard]] transport_datagram transport_connect_request_datagram(std::uint64_t client_token);

// A control datagram led by the host's token with an acknowledgement of nothing (a game client
// proves its address with its handshake).
[[nodiscard]] transport_datagram transport_proof_datagram(std::uint64_t host_token);
