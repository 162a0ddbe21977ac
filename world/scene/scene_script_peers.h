#pragma once
// scene_script_peers: the add-on scripts' road to the players over the world's view of the
// session. Chat and events go to the update of each joined peer that has one this tick, the
// server's own peer 0 included.

#include "world/scene/script_chat_sink.h"

class c_scene_peer_session;

class scene_script_peers final : public script_chat_sink
{
public:
    // Null: nobody is reached.
    explicit scene_script_peers(c_scene_peer_session* session) : m_session(session) {}

    void send_chat(std::string_view sender, std::string_view text) override;
    void send_events(std::uint16_t peer_id, const script_event_maker& make) override;

private:
    c_scene_peer_session* m_session;
};
