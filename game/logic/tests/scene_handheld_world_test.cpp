// The handheld equipment's view of the world container: locator pulses reach every joined peer but
// the host's own, transponders join and leave the world layers' list, the strongest signal wins.

#include "game/logic/scene_handheld_world.h"
#include "net/messages/server_to_client_events.h"
#include "world/objects/c_object_record.h"
#include "world/scene/c_scene.h"
#include "world/scene/c_scene_peer_session.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace
{

class pulse_peer final : public c_scene_peer
{
public:
    pulse_peer(std::uint16_t id_, bool host_, bool joined_) : id(id_), host(host_), joined(joined_) {}
    std::uint16_t peer_id() const override { return id; }
    const vx_string& name() const override { return peer_name; }
    std::optional<std::uint64_t> verified_player_id() const override { return std::nullopt; }
    bool is_connected() const override { return true; }
    bool is_host() const override { return host; }
    c_object_record* character() const override { return nullptr; }
    void set_character(c_object_record*) override {}
    bool is_joined() const override { return joined; }
    bool has_update() const override { return true; }
    void append_update_event(vx_owned_ptr<c_server_to_client_event> event) override
    {
        events.push_back(std::move(event));
    }
    vx_vec3d streaming_position() const override { return {}; }

    std::uint16_t id;
    bool host;
    bool joined;
    vx_string peer_name;
    std::vector<vx_owned_ptr<c_server_to_client_event>> events;
};

class pulse_session final : public c_scene_peer_session
{
public:
    c_scene_peer* find_peer(std::uint16_t) override { return nullptr; }
    c_scene_peer* find_peer_alt(std::uint16_t) override { return nullptr; }
    std::uint32_t peer_count() const override { return static_cast<std::uint32_t>(peers.size()); }
    const c_scene_peer& peer_at(std::uint32_t i) const override { return peers[i]; }
    c_scene_peer& peer_at(std::uint32_t i) override { return peers[i]; }
    std::uint16_t local_peer_id() const override { return 0; }
    void set_local_character(c_object_record*) override {}

    std::deque<pulse_peer> peers;
};

TEST(SceneHandheldWorld, LocatorPulsesReachEveryJoinedPeerButTheHost)
{
    c_scene scene{c_scene::without_workers};
    pulse_session session;
    session.peers.emplace_back(0, true, true);
    session.peers.emplace_back(4, false, true);
    session.peers.emplace_back(7, false, true);
    session.peers.emplace_back(9, false, false);
    scene_handheld_world world(scene, &session);
    world.send_locator_pulse(4);
    const std::size_t expected[] = {0, 1, 1, 0};
    for (std::size_t i = 0; i < session.peers.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "peer " << session.peers[i].id);
        ASSERT_EQ(session.peers[i].events.size(), expected[i]);
        if (expected[i] == 0)
            continue;
        const auto& pulse = static_cast<const c_server_to_client_event_transponder_locator_pulse&>(
            *session.peers[i].events[0]);
        EXPECT_EQ(pulse.type_id, c_server_to_client_event_transponder_locator_pulse::kind_id);
        EXPECT_EQ(pulse.peer_id, 4u);
    }
}

TEST(SceneHandheldWorld, TranspondersJoinAndLeaveTheLayersAndTheNearestIsStrongest)
{
    c_scene scene{c_scene::without_workers};
    scene_handheld_world world(scene, nullptr);
    EXPECT_EQ(world.transponder_strength({}), 0.0f);
    vx_shared_ptr<transponder_record> near = world.add_transponder(11);
    vx_shared_ptr<transponder_record> far = world.add_transponder(12);
    near->position = {100.0, 0.0, 0.0};
    far->position = {1000.0, 0.0, 0.0};
    ASSERT_EQ(scene.layers.transponders.size(), 2u);
    EXPECT_FLOAT_EQ(world.transponder_strength({}), 1.0f / 1.5f);
    near->is_transmitting = false;
    EXPECT_FLOAT_EQ(world.transponder_strength({}), 1.0f / 10.5f);
    world.release_transponder(near);
    EXPECT_EQ(near.get(), nullptr);
    ASSERT_EQ(scene.layers.transponders.size(), 1u);
    EXPECT_EQ(scene.layers.transponders.at(0).get(), far.get());
    world.release_transponder(far);
    EXPECT_EQ(scene.layers.transponders.size(), 0u);
}

} // namespace
