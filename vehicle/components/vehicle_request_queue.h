#pragma once
// vehicle_request_queue: the outgoing queue of requests to the server; on the server, its own
// peer 0's, from which the request handler takes them like any player's.

#include <memory>

class c_client_to_server_request;

class vehicle_request_queue
{
public:
    virtual ~vehicle_request_queue() = default;
    virtual void push(std::unique_ptr<c_client_to_server_request> request) = 0;
    // Whether one more machine ore piece (request 93) may be queued in this tick; the queue
    // counts it. True where nothing limits them.
    [[nodiscard]] virtual bool take_ore_budget() { return true; }
};
