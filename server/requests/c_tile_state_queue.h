#pragma once
// c_tile_state_queue: what the request handler needs of the world to queue a peer's wish for a
// tile's object states; the world's tile grid implements it.

#include <cstdint>

class c_tile_state_queue
{
public:
    virtual ~c_tile_state_queue() = default;

    // Queues the request of the peer for the cell, once per peer and cell and only while the
    // cell's tile is wanted in the world; anything else is dropped.
    virtual void queue_tile_state_request(std::uint16_t peer_id, std::int32_t x, std::int32_t z) = 0;
};
