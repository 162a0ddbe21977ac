// Fuzz target: a message-list block as the server reads it from a client, from any bytes.
// Reading must stay inside the input, keep within the server's limits, and leave every peer id a
// client states about itself at the connection's own.

#include "cmake/fuzz_require.h"
#include "net/messages/client_to_server_requests.h"
#include "net/messages/network_messages.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace
{

constexpr std::uint16_t sender_peer_id = 0x5A5A;

void check_requests(c_client_to_server_request_queue& requests)
{
    fuzz_require(requests.size() <= server_request_list_limit);
    requests.visit_items(
        [](vx_ring_array<vx_owned_ptr<c_client_to_server_request>>& list)
        {
            for (const auto& request : list)
            {
                fuzz_require(request && request->type >= 1 &&
                             request->type <= client_to_server_request_type_count);
                if (request->type == c_client_to_server_request_set_master_data::kind_id)
                {
                    fuzz_require(static_cast<c_client_to_server_request_set_master_data&>(*request).peer_id ==
                                 sender_peer_id);
                }
            }
        });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    c_network_message_list list;
    vx_binary_stream reader(input);
    read_client_message_list(list, reader, sender_peer_id);
    fuzz_require(reader.position() <= size);
    fuzz_require(list.size() <= server_message_list_limit);
    for (const auto& message : list)
    {
        fuzz_require(message && message->kind >= 1 && message->kind <= network_message_kind_count);
        if (auto* request = dynamic_cast<c_network_message_client_to_server_request*>(message.get()))
        {
            fuzz_require(request->peer_id == sender_peer_id);
            check_requests(request->requests);
        }
        if (auto* upload =
                dynamic_cast<c_network_message_client_to_server_request_spawn_vehicle*>(message.get()))
        {
            fuzz_require(upload->peer_id == sender_peer_id);
        }
    }

    // What the server kept writes again and reads back whole.
    std::vector<std::uint8_t> written;
    vx_binary_stream writer(vx_binary_output{written});
    serialise_message_list(list, writer);
    fuzz_require(!writer.overrun());
    c_network_message_list again;
    vx_binary_stream rereader(written);
    read_client_message_list(again, rereader, sender_peer_id);
    fuzz_require(again.size() == list.size() && rereader.bytes_left() == 0);
    return 0;
}
