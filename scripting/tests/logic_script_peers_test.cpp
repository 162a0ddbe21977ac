// The add-on scripts reach the players through the logic's world for as long as it lives: events
// go to the joined peers with an update, and once the logic's world is gone no script keeps a way
// to it.

#include "game/logic/c_logic_scene_world.h"
#include "net/messages/server_to_client_event_pushes.h"
#include "scripting/playlist_script.h"
#include "scripting/scene_addon_holder.h"
#include "world/scene/c_scene.h"
#include "world/scene/c_scene_peer_session.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

namespace
{

// Stands in for a player and keeps only the type ids of the events it is given. It always claims
// to be connected and to have an update, so being joined is the one thing that decides whether an
// event should arrive.
class script_peers_peer final : public c_scene_peer
{
public:
    script_peers_peer(std::uint16_t id_, bool joined_) : id(id_), joined(joined_) {}

    std::uint16_t peer_id() const override { return id; }
    const vx_string& name() const override { return peer_name; }
    std::optional<std::uint64_t> verified_player_id() const override { return std::nullopt; }
    bool is_connected() const override { return true; }
    bool is_host() const override { return id == 0; }
    c_object_record* character() const override { return nullptr; }
    void set_character(c_object_record*) override {}
    bool is_joined() const override { return joined; }
    bool has_update() const override { return true; }
    // The event is owned by the parameter and destroyed on return, so only its type id is kept.
    void append_update_event(vx_owned_ptr<c_server_to_client_event> event) override
    {
        types.push_back(event->type_id);
    }
    vx_vec3d streaming_position() const override { return {}; }

    std::uint16_t id;
    bool joined;
    vx_string peer_name;
    std::vector<std::uint32_t> types;
};

class script_peers_session final : public c_scene_peer_session
{
public:
    c_scene_peer* find_peer(std::uint16_t) override { return nullptr; }
    c_scene_peer* find_peer_alt(std::uint16_t) override { return nullptr; }
    std::uint32_t peer_count() const override { return static_cast<std::uint32_t>(peers.size()); }
    const c_scene_peer& peer_at(std::uint32_t index) const override { return peers[index]; }
    c_scene_peer& peer_at(std::uint32_t index) override { return peers[index]; }
    std::uint16_t local_peer_id() const override { return 0; }
    void set_local_character(c_object_record*) override {}

    // A deque does not move its elements when peers are added at the end, so references from
    // peer_at stay valid.
    std::deque<script_peers_peer> peers;
};

TEST(LogicScriptPeers, ReachJoinedPeersWhileTheLogicWorldLives)
{
    scene_addon_holder addons;
    auto scene = std::make_unique<c_scene>(c_scene::without_workers);
    scene->addons = &addons;
    script_peers_session session;
    session.peers.emplace_back(0, true);
    session.peers.emplace_back(3, true);
    // Peer 4 is the counterexample: connected but not joined, so it must receive nothing, not even
    // what is addressed to everyone.
    session.peers.emplace_back(4, false);
    addons.scripts.scripts.push_back(vx_make_owned<playlist_script>());
    playlist_script& script = *addons.scripts.scripts.back();
    {
        c_logic_scene_world world(*scene, &session);
        script.host.host.session = &world.script_peers();
        // The number 0xFFFF addresses all joined peers, whereas the 3 below addresses a single
        // one.
        script.host.host.session->send_events(0xFFFF, [](c_server_to_client_event_list& events)
                                              { queue_event_remove_popup(events, 1u); });
        script.host.host.session->send_events(3, [](c_server_to_client_event_list& events)
                                              { queue_event_remove_map_line(events, 1u); });
        script.host.host.session->send_chat("a", "b");
        // The events arrive in the order of the calls: the popup removal is 140, the map line
        // removal 58 and the chat 1. Peer 0 lacks 58 because that event went to peer 3 alone.
        EXPECT_EQ(session.peers[0].types, (std::vector<std::uint32_t>{140, 1}));
        EXPECT_EQ(session.peers[1].types, (std::vector<std::uint32_t>{140, 58, 1}));
        EXPECT_TRUE(session.peers[2].types.empty());
    }
    // The script still exists but the object it pointed to went with the world. The pointer must
    // have been cleared by then, or the next call from the script would use destroyed memory.
    EXPECT_EQ(script.host.host.session, nullptr);
}

} // namespace
