/*
 * Checks how a scene gives a joining peer its character: which kept record is taken over, when a
 * new one is made, and what the record, the peer and the local player hold afterwards. A fake
 * session lists the peers, and the tests call attach_peer_character for the authority's path or
 * apply_peer_character for a client following a server event. The network roles are shared by all
 * tests, so the fixtures reset them before and after each one.
 */
#include "net/messages/network_roles.h"
#include "world/scene/c_scene.h"
#include "world/scene/c_scene_peer_session.h"
#include "world/scene/tests/fake_scene_session.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <ostream>
#include <sstream>
#include <vector>

namespace
{

// Serves both as the joiner's verified id and as the owner id of the offline and connected
// records, so a verified joiner matches either by id and only the role and the record's state can
// decide.
constexpr std::uint64_t player_id = 76561190000000777ull;
constexpr std::uint16_t joiner_id = 5;
const vx_vec3d spawn{10.0, 2.0, -4.0};

// The binary snapshot of a new record of the type, as a spawn event carries it.
std::vector<std::uint8_t> snapshot_of(e_dynamic_object_type type)
{
    // Id 77 is none of the ids the client tests pass beside the snapshot, so their id checks hold
    // only if the event's id wins.
    c_object_record record(77, vx_mat4d{}, type);
    vx_array<std::uint8_t> bytes;
    EXPECT_TRUE(record.write_binary_snapshot(bytes));
    return {bytes.begin(), bytes.end()};
}

// What the world holds before the player joins.
enum class e_existing
{
    none,
    // Kept for an absent player with the joiner's id.
    offline_record,
    // Played by another connected peer (with the joiner's id on it, the worst case).
    connected_peer_record,
    // Not kept, not played by anyone.
    free_record,
};

struct binding_case
{
    bool dedicated;
    bool verified;
    e_existing existing;
    bool reused;
};

// GoogleTest finds this overload through the type's namespace when it prints a parameter. The
// suite also builds its test names from it, so it may write only letters, digits and underscores.
void PrintTo(const binding_case& c, std::ostream* out)
{
    // Indexed by the enum's value, so the order must follow e_existing: free_record is 3 and gives
    // "free".
    const char* existing[] = {"none", "offline", "connected", "free"};
    *out << (c.dedicated ? "dedicated" : "listen") << '_' << (c.verified ? "verified" : "unverified") << '_'
         << existing[static_cast<int>(c.existing)];
}

class SceneCharacterBinding : public ::testing::TestWithParam<binding_case>
{
protected:
    void SetUp() override
    {
        network_roles_reset_for_tests();
        set_network_roles(true, GetParam().dedicated);
    }
    void TearDown() override { network_roles_reset_for_tests(); }

    // Declared before the session and so destroyed after it: the record pointers held by the peers
    // do not outlive the records.
    c_scene scene{c_scene::without_workers};
    fake_session session;
};

TEST_P(SceneCharacterBinding, ReusesOrMakesTheRecord)
{
    const binding_case& c = GetParam();
    c_object_record* existing = nullptr;
    if (c.existing != e_existing::none)
    {
        existing = &scene.objects.create_character_record(vx_mat4d{});
        existing->char_steam_id = c.existing == e_existing::free_record ? 0 : player_id;
        // A nonzero marker, followed by a live object that points back at its record: state that
        // reuse on a dedicated server has to clear.
        existing->visit_state[3] = 9;
        existing->live_object = vx_make_owned<c_scene_object>();
        existing->live_object->attachment = existing;
    }
    if (c.existing == e_existing::offline_record)
    {
        existing->without_player = 1;
        existing->live_object->without_player = 1;
    }
    if (c.existing == e_existing::connected_peer_record)
        session.add(3, "Bea", player_id).record = existing;
    fake_peer& joiner = session.add(joiner_id, "Ann", c.verified ? std::optional(player_id) : std::nullopt);

    c_object_record* record = scene.attach_peer_character(session, joiner_id, spawn);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record == existing, c.reused);
    const std::uint64_t stored = c.reused ? existing->char_steam_id : (c.verified ? player_id : 0);
    EXPECT_EQ(record->char_steam_id, stored);
    EXPECT_EQ(record->char_network_peer_id, joiner_id);
    EXPECT_EQ(record->without_player, 0u);
    EXPECT_EQ(joiner.record, record);
    EXPECT_STREQ(record->network_name.c_str(), "Ann");
    EXPECT_EQ(scene.local_player, nullptr);
    EXPECT_EQ(session.local_character, nullptr);
    EXPECT_FALSE(record->is_local_player);
    if (!c.reused)
    {
        EXPECT_EQ(record->position(), spawn);
        EXPECT_TRUE(record->is_character());
    }
    // On a dedicated server the reused record is the one kept for an absent player. The live
    // object carries its own absence flag, so clearing only the record's flag would leave the
    // character in the world marked as absent.
    if (c.reused && c.dedicated)
    {
        EXPECT_EQ(record->visit_state[3], 0);
        EXPECT_EQ(record->live_object->without_player, 0u);
        EXPECT_EQ(record->live_object->attachment, nullptr);
    }
    if (c.existing == e_existing::connected_peer_record)
    {
        // The setup linked this record to peer 3 only through the peer's pointer, so its peer id
        // still reads 0xFFFF, the value for no peer. Had the joiner taken the record, 5 would
        // stand here.
        EXPECT_EQ(existing->char_network_peer_id, 0xFFFFu) << "the other player's record was taken";
    }
}

// A dedicated server reuses only a record kept for the same verified id. A listen server reuses
// only the free record, whether or not the joiner is verified, and makes a new one even beside a
// matching offline record.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneCharacterBinding,
    ::testing::Values(binding_case{true, true, e_existing::offline_record, true},
                      binding_case{true, true, e_existing::connected_peer_record, false},
                      binding_case{true, true, e_existing::free_record, false},
                      binding_case{true, true, e_existing::none, false},
                      binding_case{true, false, e_existing::offline_record, false},
                      binding_case{true, false, e_existing::connected_peer_record, false},
                      binding_case{true, false, e_existing::none, false},
                      binding_case{false, true, e_existing::offline_record, false},
                      binding_case{false, true, e_existing::connected_peer_record, false},
                      binding_case{false, true, e_existing::free_record, true},
                      binding_case{false, true, e_existing::none, false},
                      binding_case{false, false, e_existing::offline_record, false},
                      binding_case{false, false, e_existing::connected_peer_record, false},
                      binding_case{false, false, e_existing::free_record, true},
                      binding_case{false, false, e_existing::none, false}),
    [](const ::testing::TestParamInfo<binding_case>& info)
    {
        std::ostringstream name;
        PrintTo(info.param, &name);
        return name.str();
    });

class ScenePeerCharacters : public ::testing::Test
{
protected:
    void SetUp() override
    {
        network_roles_reset_for_tests();
        set_network_roles(true, true);
    }
    void TearDown() override { network_roles_reset_for_tests(); }

    c_scene scene{c_scene::without_workers};
    fake_session session;
};

TEST_F(ScenePeerCharacters, PlayerWhoLeavesAndReturnsGetsTheSameRecord)
{
    fake_peer& first_visit = session.add(4, "Ann", player_id);
    c_object_record* record = scene.attach_peer_character(session, 4, spawn);
    ASSERT_NE(record, nullptr);
    record->inventory_data.slots[2].item = 15;
    const std::uint32_t object_id = record->id;

    // Leaving: the record is kept for the player, the peer goes.
    record->without_player = 1;
    // The old peer has to let go of the record, because one that a connected peer still plays is
    // not handed over, as the connected cases above show.
    first_visit.connected = false;
    first_visit.record = nullptr;
    // The player returns as peer 8 instead of 4, so the peer id cannot be what leads back to the
    // record. The item in slot 2 shows that the contents came along.
    session.add(8, "Ann", player_id);
    c_object_record* again = scene.attach_peer_character(session, 8, {0.0, 0.0, 0.0});
    EXPECT_EQ(again, record);
    EXPECT_EQ(again->id, object_id);
    EXPECT_EQ(again->inventory_data.slots[2].item, 15);
    EXPECT_EQ(again->char_network_peer_id, 8u);
    EXPECT_EQ(scene.objects.records().size(), 1u);
    EXPECT_EQ(find_peer_character(session, 8), record);
    EXPECT_EQ(find_peer_character(session, 9), nullptr);
}

// Neither path may leave a trace when the session does not know the peer; in particular the
// event's id 40 must not end up as a record.
TEST_F(ScenePeerCharacters, UnknownPeerChangesNothing)
{
    EXPECT_EQ(scene.attach_peer_character(session, 7, spawn), nullptr);
    const std::uint8_t data[4] = {1, 2, 3, 4};
    EXPECT_EQ(scene.apply_peer_character(session, 7, 40, data), nullptr);
    EXPECT_TRUE(scene.objects.records().empty());
    EXPECT_EQ(scene.local_player, nullptr);
}

TEST_F(ScenePeerCharacters, OnlyTheLocalPeerBecomesTheLocalPlayer)
{
    session.local_id = 2;
    fake_peer& local = session.add(2, "Me", player_id);
    local.host = true;
    session.add(6, "Other", std::nullopt);

    // The remote peer goes first, while there is no local player yet, so a wrong assignment shows
    // at once in the null check that follows.
    c_object_record* other = scene.attach_peer_character(session, 6, spawn);
    EXPECT_EQ(scene.local_player, nullptr);
    EXPECT_FALSE(other->is_local_player);
    EXPECT_TRUE(other->second_flag);

    c_object_record* mine = scene.attach_peer_character(session, 2, spawn);
    EXPECT_EQ(scene.local_player, mine);
    EXPECT_EQ(session.local_character, mine);
    EXPECT_TRUE(mine->is_local_player);
    EXPECT_FALSE(mine->second_flag);
    EXPECT_NE(mine, other);
}

TEST_F(ScenePeerCharacters, ClientBindsTheRecordOfTheServerEvent)
{
    scene.objects.is_authority = false;
    session.local_id = 3;
    fake_peer& remote = session.known_players.emplace_back(9, "Zed", std::nullopt);
    session.known_players.emplace_back(3, "Me", std::nullopt);
    scene.objects.get_or_create_record(50, {});
    c_object_record& kept =
        scene.objects.get_or_create_record(20, snapshot_of(dynamic_object_type_character));
    kept.without_player = 1;

    // Record 20 exists already, so the event can come without bytes: the record is found by its id
    // and bound as it is.
    c_object_record* record = scene.apply_peer_character(session, 9, 20, {});
    EXPECT_EQ(record, &kept);
    EXPECT_EQ(record->without_player, 0u);
    EXPECT_EQ(record->char_network_peer_id, 9u);
    ASSERT_TRUE(record->live_object);
    EXPECT_STREQ(record->network_name.c_str(), "Zed");
    EXPECT_EQ(remote.record, record);
    EXPECT_EQ(find_peer_character_alt(session, 9), record);
    EXPECT_EQ(scene.local_player, nullptr);

    // Id 35 is new, so this record is built from the snapshot. Peer 3 is the session's local id,
    // which makes it the local player too.
    c_object_record* mine =
        scene.apply_peer_character(session, 3, 35, snapshot_of(dynamic_object_type_character));
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->id, 35u);
    EXPECT_EQ(scene.local_player, mine);
    EXPECT_EQ(scene.get_local_player_character(), mine->live_object.get());
    EXPECT_EQ(scene.objects.records().size(), 3u);
}

TEST_F(ScenePeerCharacters, ClientNeverTurnsAnotherObjectIntoACharacter)
{
    session.known_players.emplace_back(9, "Zed", std::nullopt);
    c_object_record& creature = scene.objects.get_or_create_record(20, {});
    creature.type = dynamic_object_type_creature;
    EXPECT_EQ(scene.apply_peer_character(session, 9, 20, {}), nullptr);
    EXPECT_EQ(creature.char_network_peer_id, 0xFFFFu);
    EXPECT_FALSE(creature.live_object);

    // A new id whose bytes describe a crate stays a crate.
    EXPECT_EQ(scene.apply_peer_character(session, 9, 21, snapshot_of(dynamic_object_type_crate)), nullptr);
    // Unlike the event for an unknown peer, this refusal leaves a record behind: 21 is created
    // from its bytes and only the binding is refused.
    const c_object_record* crate = scene.objects.find_record(21);
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->type, dynamic_object_type_crate);
    EXPECT_FALSE(crate->live_object);
}

// Ids that never reclaim a kept record: no verified id, a "verified" 0, and all bits set (the
// id of a record made for no player), against a kept record that holds the same value.
struct no_reclaim_case
{
    const char* name;
    std::optional<std::uint64_t> verified;
    std::uint64_t kept_for;
};

void PrintTo(const no_reclaim_case& c, std::ostream* out)
{
    *out << c.name;
}

// The parameter interface is added on its own, because TestWithParam would bring a second
// testing::Test base beside the one in ScenePeerCharacters.
class SceneCharacterNoReclaim : public ScenePeerCharacters,
                                public ::testing::WithParamInterface<no_reclaim_case>
{
};

TEST_P(SceneCharacterNoReclaim, KeptRecordStaysAndTheNewOneHoldsNoId)
{
    c_object_record& kept = scene.objects.create_character_record(vx_mat4d{});
    kept.char_steam_id = GetParam().kept_for;
    // Marked like a record kept for an absent player, so the id is what has to stop the match.
    kept.without_player = 1;
    session.add(4, "Ann", GetParam().verified);

    c_object_record* record = scene.attach_peer_character(session, 4, spawn);
    ASSERT_NE(record, nullptr);
    EXPECT_NE(record, &kept);
    EXPECT_EQ(kept.without_player, 1u);
    EXPECT_EQ(kept.char_network_peer_id, 0xFFFFu);
    EXPECT_EQ(record->char_steam_id, 0u);
}

// In the last two rows both ids are equal, so comparing them alone would hand over the kept
// record. The first two would match as soon as a missing id were replaced by char_steam_id_none or
// by 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneCharacterNoReclaim,
    ::testing::Values(no_reclaim_case{"UnverifiedAgainstNone", std::nullopt, char_steam_id_none},
                      no_reclaim_case{"UnverifiedAgainstZero", std::nullopt, 0},
                      no_reclaim_case{"ZeroAgainstZero", std::uint64_t{0}, 0},
                      no_reclaim_case{"AllBitsAgainstAllBits", char_steam_id_none, char_steam_id_none}),
    [](const ::testing::TestParamInfo<no_reclaim_case>& info) { return std::string(info.param.name); });

} // namespace
