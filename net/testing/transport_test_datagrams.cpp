/*
 * Builds each datagram the same way: a token, then one packet, written through a stream limited to
 * the largest datagram size. The buffer is then set to the stream's final position, so its size is
 * the length to send.
 */
#include "net/testing/transport_test_datagrams.h"

transport_datagram transport_connect_request_datagram(std::uint64_t client_token)
{
    transport_datagram datagram;
    vx_binary_stream stream(vx_binary_output{datagram, transport_datagram_size});
    std::uint64_t no_token = 0;
    stream.serialise_value(no_token);
    (void)transport_packet::connect_request(client_token).write(stream);
    datagram.resize(stream.position());
    return datagram;
}

transport_datagram transport_proof_datagram(std::uint64_t host_token)
{
    transport_datagram datagram;
    vx_binary_stream stream(vx_binary_output{datagram, transport_datagram_size});
    stream.serialise_value(host_token);
    transport_packet ack;
    ack.kind = static_cast<std::uint8_t>(e_transport_packet_kind::acknowledgement);
    ack.id = 0xFFFF;
    (void)ack.write(stream);
    datagram.resize(stream.position());
    return datagram;
}
