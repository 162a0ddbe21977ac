#pragma once
// script_chat_sink: the scripts' view of the session. Script error reports go to the update of
// every joined peer of this tick, the server's own peer 0 included; the `server` API reads the
// peer records, appends its events to the joined peers' updates, runs the session's player
// administration and queues requests as the server's own player. The server's session adapter
// implements it; the world keeps one for the scripts it starts.
//
// Everything runs on the thread that runs the scripts and the world tick.

#include "engine/core/math/vx_vec_types.h"
#include "net/messages/c_client_to_server_request.h"
#include "net/messages/c_server_to_client_event.h"

#include <cstdint>
#include <functional>
#include <string_view>

class c_scene_object_character;
class vx_fair_mutex;

// One peer record as the scripts read it. The views live while the record does, and are read
// within the script call that asked for them.
struct script_peer
{
    std::uint16_t peer_id = 0;
    // Empty when the record has no name text.
    std::string_view name;
    bool is_admin = false;
    bool is_auth = false;
    std::uint64_t steam_id = 0;
    vx_vec3d world_position;
    // The peer has received the world.
    bool is_joined = false;
    // The player record: absent while the peer has no character.
    bool has_player = false;
    std::uint32_t character_id = 0;
    // The character's live form; null while it is stored or absent.
    const c_scene_object_character* character = nullptr;
};

// Fills one peer's share of the events; called once for each peer reached.
using script_event_maker = std::function<void(c_server_to_client_event_list& events)>;

class script_chat_sink
{
public:
    virtual ~script_chat_sink() = default;
    virtual void send_chat(std::string_view sender, std::string_view text) = 0;

    // Every peer record of the session in list order: pending, loading and joined, the server's
    // own peer 0 included.
    [[nodiscard]] virtual std::uint32_t peer_count() const { return 0; }
    [[nodiscard]] virtual script_peer peer_at(std::uint32_t /*index*/) const { return {}; }

    // Calls `visit` with the id and the event list of this tick's update of every joined peer that
    // has one, in joined order, peer 0 included.
    using update_visit = std::function<void(std::uint16_t peer_id, c_server_to_client_event_list& events)>;
    virtual void visit_joined_updates(const update_visit& /*visit*/) {}

    // The session's player administration: peer 0 is ignored, an admin is never kicked or banned,
    // and every joined peer is told. The file lock is what writing "server_config.xml" takes.
    virtual void kick_peer(std::uint16_t /*peer_id*/) {}
    virtual void ban_peer(vx_fair_mutex& /*file_lock*/, std::uint16_t /*peer_id*/) {}
    virtual void add_admin(vx_fair_mutex& /*file_lock*/, std::uint16_t /*peer_id*/) {}
    virtual void remove_admin(vx_fair_mutex& /*file_lock*/, std::uint16_t /*peer_id*/) {}
    virtual void add_auth(vx_fair_mutex& /*file_lock*/, std::uint16_t /*peer_id*/) {}
    virtual void remove_auth(vx_fair_mutex& /*file_lock*/, std::uint16_t /*peer_id*/) {}

    // One line on the server's console (rate-limited by the session).
    virtual void console_line(std::string_view /*line*/) {}

    // The outgoing request queue of the server's own player, worked off by the request handler
    // like its other requests; null when there is none.
    [[nodiscard]] virtual c_client_to_server_request_queue* own_requests() { return nullptr; }
    // A save a script asks for: into "saves/<name>/" once, or the world's own save for an empty
    // name; where the world's later saves go never changes. False when this view cannot save (the
    // caller then queues "?save" as the server's own chat).
    virtual bool queue_script_save(std::string_view /*name*/) { return false; }

    // The events `make` puts in a list go to the update of every joined peer with an update this
    // tick (peer 0 included) whose id is `peer_id`; 65535 reaches every one.
    virtual void send_events(std::uint16_t peer_id, const script_event_maker& make)
    {
        visit_joined_updates(
            [&](std::uint16_t id, c_server_to_client_event_list& events)
            {
                if (peer_id == 0xFFFF || id == peer_id)
                    make(events);
            });
    }
};
