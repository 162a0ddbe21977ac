// The tree events as a client's appliers take them: event 59 fits the states and reads the stream,
// event 60 of kind 0 fells the tree and asks for its spin once per event (a repeated event
// changes nothing else, a cell without a group asks nothing), and event 169 sets the spin of every
// fallen tree with the id, a tree the client felled itself included once the authority named it.

#include "net/messages/client_to_server_requests.h"
#include "net/messages/network_roles.h"
#include "server/events/tests/event_application_rig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

// Plays a client that receives tree events from the authority. Each test applies events to a scene
// with four trees and looks at the tree group's states, the list of fallen trees and the requests
// the client queued in return. A fall marks the standing tree's state and adds an entry to the
// fallen list; from then on the tree is addressed by its dynamic id. The network roles are held
// outside the rig, so they are reset before and after each test. The fire tests build on the same
// setup.
class TreeEvents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        network_roles_reset_for_tests();
        set_network_roles(false, false);
        // Gives the appliers a queue the test can read; asked_spins takes the spin requests from
        // it.
        rig.state.requests = &requests;
        // Trees at x = 40, 45, 50 and 55. They share the cell with key 0 and get the indices 0 to
        // 3, which the tests rely on.
        for (int i = 0; i < 4; ++i)
            rig.scene.trees.add_tree({40.0 + 5.0 * i, 1.5, 40.0}, 1.0f);
    }
    void TearDown() override { network_roles_reset_for_tests(); }

    // Empties the queue, so a second call reports only what was asked since the first. Requests of
    // other kinds are dropped on the way.
    std::vector<std::uint32_t> asked_spins()
    {
        std::vector<std::uint32_t> ids;
        vx_owned_ptr<c_client_to_server_request> request;
        while (requests.pop(request))
        {
            // The kind must match before the cast, as the static_cast does not check it.
            if (request->type == c_client_to_server_request_sync_tree_velocity::kind_id)
                ids.push_back(
                    static_cast<const c_client_to_server_request_sync_tree_velocity&>(*request).tree_id);
        }
        return ids;
    }

    // Applies at once, so two calls are two separate updates, not two events in one list.
    void fall(std::uint64_t key, std::uint32_t index, std::uint32_t id)
    {
        auto& e = rig.add<c_server_to_client_event_update_tree>();
        e.action = 0;
        e.tile_group = key;
        e.tree_index = index;
        e.dynamic_id = id;
        rig.apply();
    }

    event_application_rig rig;
    c_client_to_server_request_queue requests;
};

TEST_F(TreeEvents, TheJoinStreamFitsAndReadsTheStates)
{
    // 24 bytes: 4 for the number of groups, 12 for one group's key and tree count, and 8 for four
    // states of 2 bytes.
    std::vector<std::uint8_t> stream(4 + 12 + 8);
    const std::uint32_t groups = 1;
    const std::uint64_t key = 0;
    const std::uint32_t count = 4;
    const std::uint16_t states[] = {0, 0x0200, 0x0100, 0};
    // Copied bytewise because the 8-byte key starts at offset 4, where a direct write through a
    // pointer could be misaligned.
    std::memcpy(stream.data(), &groups, 4);
    std::memcpy(stream.data() + 4, &key, 8);
    std::memcpy(stream.data() + 12, &count, 4);
    std::memcpy(stream.data() + 16, states, 8);
    auto& e = rig.add<c_server_to_client_event_load_tree_states>();
    // Sizes the buffer before the copy below writes into it.
    e.tree_states.set_count(static_cast<std::uint32_t>(stream.size()));
    std::memcpy(e.tree_states.data(), stream.data(), stream.size());
    rig.apply();
    // The test never calls fit_tree_states, so the four states found here were made by the event
    // itself.
    const tree_group* group = rig.scene.trees.find_group(0);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->states.size(), 4u) << "fitted first";
    EXPECT_EQ(group->states.at(1), 0x0200);
    EXPECT_EQ(group->states.at(2), 0x0100);
}

TEST_F(TreeEvents, AFallFellsOnceAndAsksForTheSpinForEachEvent)
{
    // No stream was loaded in this test, so the states have to be fitted by hand before a fall can
    // mark one.
    rig.scene.trees.fit_tree_states();
    fall(0, 2, 5);
    fall(0, 2, 5);
    EXPECT_EQ(asked_spins(), (std::vector<std::uint32_t>{5, 5}));
    // The second event named the same tree and added no second entry, though it did ask for the
    // spin again.
    ASSERT_EQ(rig.scene.trees.dynamic_tree_list().size(), 1u);
    EXPECT_EQ(rig.scene.trees.dynamic_tree_list().at(0).dynamic_id, 5);
    EXPECT_EQ(rig.scene.trees.find_group(0)->states.at(2), tree_state_fallen);
    EXPECT_EQ(rig.scene.trees.next_dynamic_id(), 0) << "a client's next id never moves";

    // Cell (9, 9) holds no trees and so has no group. The queue was emptied above, so a request
    // found here could only come from this fall.
    fall(tree_cell_key(9, 9), 0, 6);
    EXPECT_TRUE(asked_spins().empty()) << "no group, no request";

    auto& spin = rig.add<c_server_to_client_event_sync_tree_velocity>();
    spin.tree_id = 5;
    spin.angular_velocity = {0.0f, 2.0f, 0.0f};
    rig.apply();
    EXPECT_EQ(rig.scene.trees.dynamic_tree_list().at(0).body->get_angular_velocity().y, 2.0f);
}

TEST_F(TreeEvents, AnOwnFallTakesTheAuthoritysIdAndItsSpin)
{
    rig.scene.trees.fit_tree_states();
    // As a non-authority, the scene gives a tree it fells itself a negative id until the authority
    // names it.
    rig.scene.trees.set_authority(false);
    const tree_world world{&rig.scene.physics, &rig.scene.particles, nullptr, false};
    tree_group* group = rig.scene.trees.find_group(0);
    // One explosion need not fell a tree, so it is repeated until one falls. The limit of 400
    // makes the test fail instead of running forever.
    for (int i = 0; i < 400 && rig.scene.trees.dynamic_tree_list().empty(); ++i)
        rig.scene.trees.apply_explosion(group->foot(1), 3.0f, 0.0f, world);
    ASSERT_EQ(rig.scene.trees.dynamic_tree_list().size(), 1u);
    ASSERT_LT(rig.scene.trees.dynamic_tree_list().at(0).dynamic_id, 0);
    // Read from the entry instead of assuming that the tree aimed at is the one that fell.
    const std::uint32_t felled = rig.scene.trees.dynamic_tree_list().at(0).tree_index;

    fall(0, felled, 12);
    EXPECT_EQ(asked_spins(), (std::vector<std::uint32_t>{12}));
    // The event matched the existing entry by cell and index and replaced its negative id with 12.
    // The spin below can find the tree only because of that.
    EXPECT_EQ(rig.scene.trees.dynamic_tree_list().at(0).dynamic_id, 12);
    auto& spin = rig.add<c_server_to_client_event_sync_tree_velocity>();
    spin.tree_id = 12;
    spin.angular_velocity = {1.0f, 0.0f, 0.0f};
    rig.apply();
    EXPECT_EQ(rig.scene.trees.dynamic_tree_list().at(0).body->get_angular_velocity().x, 1.0f);
}

} // namespace

namespace
{

class TreeFireEvents : public TreeEvents
{
protected:
    // Addresses a standing tree by cell and index; the default key 0 is the cell that holds the
    // four trees.
    void update(std::uint32_t action, std::uint32_t index, std::uint16_t state, std::uint64_t key = 0)
    {
        auto& e = rig.add<c_server_to_client_event_update_tree>();
        e.action = action;
        e.tile_group = key;
        e.tree_index = index;
        e.tree_state = state;
        rig.apply();
    }
    // Addresses a fallen tree by its dynamic id alone, without cell or index.
    void update_fallen(std::uint32_t kind, std::uint32_t id, std::uint16_t state)
    {
        auto& e = rig.add<c_server_to_client_event_update_tree_dynamic>();
        e.kind = kind;
        e.dynamic_id = id;
        e.tree_state = state;
        rig.apply();
    }
};

} // namespace

// Events 60 (kinds 1-3) and 61 set the fire states a client shows; fields the wire got wrong change
// nothing.
TEST_F(TreeFireEvents, FireEventsSetTheStatesAndTheirFlames)
{
    rig.scene.trees.fit_tree_states();
    rig.scene.trees.set_authority(false);
    // A reference to the live group, so the checks below see each update without looking it up
    // again.
    const tree_group& group = *rig.scene.trees.find_group(0);
    update(1, 1, 40);
    ASSERT_EQ(group.burning.size(), 1u);
    EXPECT_TRUE(group.burning.at(0).effect);
    EXPECT_EQ(group.states.at(1), 40);
    // Kind 3 changes the level of a tree that already burns, here from 40 to 0x01FF.
    update(3, 1, 0x01FF);
    EXPECT_EQ(group.states.at(1), 0x01FF);
    // Kind 2 ends the fire: the burning entry goes, while the state sent with it stays.
    update(2, 1, 0x0100);
    EXPECT_TRUE(group.burning.empty());
    EXPECT_EQ(group.states.at(1), 0x0100);
    // Outside the count, an unknown kind, or another cell: nothing. Undefined bits are dropped.
    update(1, 4, 40);
    update(4, 2, 40);
    update(1, 2, 40, tree_cell_key(3, 3));
    EXPECT_TRUE(group.burning.empty());
    // Still 0 after the unknown kind 4 and after the update meant for cell (3, 3), both of which
    // named index 2.
    EXPECT_EQ(group.states.at(2), 0);
    // Of 0xF805 only 0x0005 is kept; the upper five bits are dropped and the rest is still
    // applied.
    update(3, 2, 0xF805);
    EXPECT_EQ(group.states.at(2), 0x0005);
    EXPECT_EQ(group.burning.size(), 1u) << "a level from 0 lights it";

    // Event 61 needs a fallen tree, so tree 3 is felled first and gets the id 5.
    fall(0, 3, 5);
    update_fallen(1, 5, 90);
    ASSERT_EQ(rig.scene.trees.dynamic_tree_list().size(), 1u);
    EXPECT_EQ(rig.scene.trees.dynamic_tree_list().at(0).state, 90);
    EXPECT_TRUE(rig.scene.trees.dynamic_tree_list().at(0).effect);
    update_fallen(2, 5, 0x0100);
    EXPECT_EQ(rig.scene.trees.dynamic_tree_list().at(0).state, 0x0100);
    EXPECT_FALSE(rig.scene.trees.dynamic_tree_list().at(0).effect);
    // No fallen tree has the id 6, and 7 is not a known kind, so the state must stay at 0x0100
    // after both.
    update_fallen(1, 6, 90);
    update_fallen(7, 5, 90);
    EXPECT_EQ(rig.scene.trees.dynamic_tree_list().at(0).state, 0x0100);
}
