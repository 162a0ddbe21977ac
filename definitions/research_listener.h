#pragma once
// c_research_listener: what the research state tells the peers. The server implements it by
// queueing the matching server-to-client event for every joined peer, its own loopback peer
// included, in call order; the implementation chooses the recipients, so peers still connecting
// get nothing and learn the state from their join snapshot instead.

#include <cstdint>

struct research_entry;

class c_research_listener
{
public:
    virtual ~c_research_listener() = default;

    // A research was begun (the add-local-research event, type 122).
    virtual void add_local_research(const research_entry& entry) = 0;
    // The research points changed (the currency event, carrying the world's currency and these
    // research points).
    virtual void research_points_changed(std::int32_t research_points) = 0;
    // A research completed: first its removal from the displays (type 123) ...
    virtual void remove_local_research(const research_entry& entry) = 0;
    // ... then its unlock (type 124).
    virtual void unlock_research(const research_entry& entry) = 0;
};
