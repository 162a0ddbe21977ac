/*
 * Stands in for the networking side of the world: a test adds peers to a session, hands the
 * session to the code under test and then reads what that code left on each peer. Appended events
 * are owned by the peer and kept whole, in order, so a test can look at their fields or just at
 * their type ids. The state is plain public members, so a test sets a flag directly and the
 * overrides report it back. Lookups by id go through one shared search over either the peers or
 * the separate list of known players.
 */
#pragma once
// A peer table for the world's tests: peers in a list, the events appended to each peer's update
// kept as their type ids.

#include "settings/c_peer_sent_state.h"
#include "world/scene/c_scene_peer_session.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

class fake_peer final : public c_scene_peer
{
public:
    fake_peer(std::uint16_t id_, const char* name_, std::optional<std::uint64_t> player_id_)
        : id(id_), peer_name(name_), player_id(player_id_)
    {
    }

    std::uint16_t peer_id() const override { return id; }
    const vx_string& name() const override { return peer_name; }
    std::optional<std::uint64_t> verified_player_id() const override { return player_id; }
    bool is_connected() const override { return connected; }
    bool is_host() const override { return host; }
    c_object_record* character() const override { return record; }
    vx_vec3d streaming_position() const override { return position; }
    void set_character(c_object_record* r) override { record = r; }
    c_peer_sent_state* sent_state() override { return &sent; }
    bool is_joined() const override { return joined; }
    bool has_update() const override { return update; }
    void append_update_event(vx_owned_ptr<c_server_to_client_event> event) override
    {
        events.push_back(std::move(event));
    }

    // The type ids of the events appended, in order.
    [[nodiscard]] std::vector<std::uint32_t> types() const
    {
        std::vector<std::uint32_t> ids;
        for (const vx_owned_ptr<c_server_to_client_event>& event : events)
            ids.push_back(event->type_id);
        return ids;
    }

    std::uint16_t id;
    vx_string peer_name;
    std::optional<std::uint64_t> player_id;
    bool connected = true;
    bool host = false;
    bool joined = true;
    bool update = true;
    c_object_record* record = nullptr;
    vx_vec3d position;
    std::vector<vx_owned_ptr<c_server_to_client_event>> events;
    c_peer_sent_state sent;
};

class fake_session final : public c_scene_peer_session
{
public:
    // The reference stays valid while further peers are added, because a deque does not move its
    // elements when it grows at the end. Only peers is filled; a test that needs find_peer_alt to
    // succeed puts entries into known_players itself.
    fake_peer& add(std::uint16_t id, const char* name, std::optional<std::uint64_t> player_id = std::nullopt)
    {
        return peers.emplace_back(id, name, player_id);
    }

    c_scene_peer* find_peer(std::uint16_t id) override { return find(peers, id); }
    c_scene_peer* find_peer_alt(std::uint16_t id) override { return find(known_players, id); }
    std::uint32_t peer_count() const override { return static_cast<std::uint32_t>(peers.size()); }
    // The index is not checked, so it must be below peer_count().
    const c_scene_peer& peer_at(std::uint32_t index) const override { return peers[index]; }
    c_scene_peer& peer_at(std::uint32_t index) override { return peers[index]; }
    std::uint16_t local_peer_id() const override { return local_id; }
    void set_local_character(c_object_record* record) override { local_character = record; }

    // The first match wins when an id occurs twice, and an unknown id gives null.
    static c_scene_peer* find(std::deque<fake_peer>& list, std::uint16_t id)
    {
        for (fake_peer& peer : list)
        {
            if (peer.id == id)
                return &peer;
        }
        return nullptr;
    }

    std::deque<fake_peer> peers;
    std::deque<fake_peer> known_players;
    std::uint16_t local_id = 0;
    c_object_record* local_character = nullptr;
};
