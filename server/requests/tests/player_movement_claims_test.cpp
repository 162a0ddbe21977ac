// What a client may claim of its character's position: the world box, the speeds of its mode,
// the bodies it may stand on, server placements, and one console line per cheating peer.

#include "net/messages/client_to_server_requests.h"
#include "server/requests/player_movement_claims.h"
#include "server/requests/tests/player_requests_test_support.h"
#include "server/session/c_logic_peer_session_adapter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();

std::size_t occurrences(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// One body, moving or not.
class one_body final : public movement_claim_bodies
{
public:
    bool body_frame(std::uint32_t vehicle_id, std::uint32_t body_id, vx_mat4d& transform,
                    vx_aabbd& bounds) const override
    {
        if (vehicle_id != 9 || body_id != 0)
            return false;
        transform = frame;
        bounds.min = {-2.0, -1.0, -4.0};
        bounds.max = {2.0, 1.0, 4.0};
        return true;
    }
    vx_mat4d frame;
};

using PlayerMovementClaims = PlayerRequestSession;

TEST_F(PlayerMovementClaims, ClaimsThroughTheRequestAreBoundedAndOneLineIsPrinted)
{
    c_network_peer& a = *session.find_connection(player_a);
    const auto claim = [&](const vx_vec3d& at)
    {
        next_tick();
        auto request = make<c_client_to_server_request_set_authoritative_transform>();
        request->world_position = at;
        request->local_position = at;
        send(player_a, std::move(request));
        return a.reported_world_position;
    };
    struct claim_case
    {
        std::string name;
        vx_vec3d claimed;
        vx_vec3d stored;
    };
    // 15 m/s over one tick and 2 m of slack: 2.25 m across.
    const std::vector<claim_case> cases = {
        {"the first claim", {10.0, 1.0, 10.0}, {10.0, 1.0, 10.0}},
        {"walking at 5 m/s", {10.0, 1.0, 10.0 + 5.0 / 60.0}, {10.0, 1.0, 10.0 + 5.0 / 60.0}},
        {"500 m in one tick", {510.0, 1.0, 10.0 + 5.0 / 60.0}, {12.25, 1.0, 10.0 + 5.0 / 60.0}},
        // Outside the map: refused by the request's value ranges, the last claim stands.
        {"far outside the world", {1e12, 1.0, 10.0 + 5.0 / 60.0}, {12.25, 1.0, 10.0 + 5.0 / 60.0}},
        {"falling fast is fine", {14.5, -3.0, 10.0 + 5.0 / 60.0}, {14.5, -3.0, 10.0 + 5.0 / 60.0}},
        {"rising fast is not", {14.5, 20.0, 10.0 + 5.0 / 60.0}, {14.5, -0.75, 10.0 + 5.0 / 60.0}},
        {"not a number", {nan_value, 0.0, 0.0}, {14.5, -0.75, 10.0 + 5.0 / 60.0}},
    };
    for (const claim_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const vx_vec3d stored = claim(c.claimed);
        EXPECT_NEAR(stored.x, c.stored.x, 1e-9);
        EXPECT_NEAR(stored.y, c.stored.y, 1e-9);
        EXPECT_NEAR(stored.z, c.stored.z, 1e-9);
        EXPECT_EQ(a.local_position.x, stored.x);
    }
    for (int i = 0; i < 20; ++i)
        (void)claim({-5000.0, 1.0, 0.0});
    EXPECT_EQ(occurrences(log.text(), "Held the movement claims of peer"), 1u);
    EXPECT_EQ(occurrences(log.text(), "peer " + std::to_string(player_a) + " (Diver) to their bound walking"),
              1u);

    // After a server teleport the next claim is measured from the new place.
    character_a->stamp_server_placement({3000.0, 5.0, 3000.0});
    EXPECT_EQ(claim({3000.0, 5.0, 3001.0}).z, 3001.0);
    // Another player's first clamp is its own line.
    next_tick();
    auto far = make<c_client_to_server_request_set_authoritative_transform>();
    far->world_position = far->local_position = {0.0, 0.0, 0.0};
    send(player_b, std::move(far));
    next_tick();
    far = make<c_client_to_server_request_set_authoritative_transform>();
    far->world_position = far->local_position = {900.0, 0.0, 0.0};
    send(player_b, std::move(far));
    EXPECT_EQ(occurrences(log.text(), "Held the movement claims of peer"), 2u);
    // A body that is not loaded is refused.
    next_tick();
    auto on_body = make<c_client_to_server_request_set_authoritative_transform>();
    on_body->vehicle_id = 44;
    on_body->local_position = {1.0, 0.0, 0.0};
    send(player_a, std::move(on_body));
    EXPECT_EQ(a.vehicle_id, 0u);
    EXPECT_EQ(a.reported_world_position.z, 3001.0);
}

// The authority moves the player (its own client applies the teleport a tick after the request):
// the peer's transform is the new place at once, for the others and for the measure; claims the
// client made before it took the move are dropped until one comes from the new place.
TEST_F(PlayerMovementClaims, ClaimsFromBeforeATeleportAreStaleUntilTheClientAnswersFromTheNewPlace)
{
    c_network_peer& a = *session.find_connection(player_a);
    c_logic_peer_session_adapter peers(session);
    const auto claim = [&](const vx_vec3d& at)
    {
        next_tick();
        auto request = make<c_client_to_server_request_set_authoritative_transform>();
        request->world_position = at;
        request->local_position = at;
        send(player_a, std::move(request));
        return a.reported_world_position;
    };
    const auto teleport = [&](const vx_vec3d& to)
    {
        character_a->stamp_server_placement(to);
        for (std::uint32_t i = 0; i < peers.peer_count(); ++i)
        {
            if (peers.peer_at(i).peer_id() == player_a)
                peers.peer_at(i).set_teleported(to);
        }
    };
    const vx_vec3d sea(1500.0, 0.0, 1500.0);
    const vx_vec3d island(300.0, 1.0, 34.0);
    teleport(sea);
    EXPECT_EQ(claim(sea), sea);
    EXPECT_FALSE(a.is_teleported);

    // Riding a boat out there, then sent home.
    a.vehicle_id = 5;
    teleport(island);
    EXPECT_TRUE(a.is_teleported);
    EXPECT_EQ(a.reported_world_position, island);
    EXPECT_EQ(a.local_position, island);
    EXPECT_EQ(a.vehicle_id, 0u);
    session.broadcast(false, true, 0);
    const auto transforms = sent<c_server_to_client_event_set_peer_transform>(player_b);
    ASSERT_EQ(transforms.size(), 1u);
    EXPECT_EQ(transforms[0]->position, island);

    const std::uint32_t claims = a.claim_count;
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(claim(sea), island);
    EXPECT_EQ(a.claim_count, claims);
    EXPECT_TRUE(a.is_teleported);
    // The answer from the new place (21 ticks on: 15 m/s and the slack reach 7.25 m).
    const vx_vec3d walked = island + vx_vec3d(7.0, 0.0, 0.0);
    EXPECT_EQ(claim(walked), walked);
    EXPECT_FALSE(a.is_teleported);
    EXPECT_EQ(a.claim_count, claims + 1);
    // From then on a far claim is held to its bound, no longer dropped.
    const vx_vec3d step = claim(sea) - walked;
    EXPECT_NEAR(std::hypot(step.x, step.z), 2.25, 1e-9);

    // A client that never answers: after 5 s the bound alone applies.
    teleport(island);
    for (std::uint32_t i = 0; i < claim_teleport_wait_ticks; ++i)
        next_tick();
    const vx_vec3d held = claim(sea);
    EXPECT_FALSE(a.is_teleported);
    EXPECT_GT((held - island).length(), 1.0);
    EXPECT_LT((held - island).length(), 100.0);
}

struct body_claim_case
{
    std::string name;
    vx_vec3d local;
    vx_vec3d stored_local;
    e_claim_outcome outcome;
};

TEST(MovementClaimBound, OnAFastBodyMotionIsMeasuredInItsFrameAndHeldToItsGrownBounds)
{
    one_body body;
    movement_claim_state state;
    movement_claim_character walker;
    const std::vector<body_claim_case> cases = {
        {"standing on deck", {1.0, 1.5, 0.0}, {1.0, 1.5, 0.0}, e_claim_outcome::accepted},
        {"walking along the deck", {1.0, 1.5, 0.1}, {1.0, 1.5, 0.1}, e_claim_outcome::accepted},
        {"100 m off the body", {100.0, 1.5, 0.1}, {3.25, 1.5, 0.1}, e_claim_outcome::clamped},
        {"below the keel", {3.25, -30.0, 0.1}, {3.25, -5.5, 0.1}, e_claim_outcome::clamped},
    };
    std::uint64_t tick = 100;
    for (const body_claim_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The body runs at 30 m/s along x.
        body.frame.set_translation({static_cast<double>(tick) * 0.5, 0.0, 0.0});
        movement_claim claim{c.local, body.frame.transform_point(c.local), 9, 0};
        EXPECT_EQ(bound_movement_claim(state, claim, tick, walker, &body), c.outcome);
        EXPECT_NEAR(claim.local_position.x, c.stored_local.x, 1e-9);
        EXPECT_NEAR(claim.local_position.y, c.stored_local.y, 1e-9);
        EXPECT_NEAR(claim.local_position.z, c.stored_local.z, 1e-9);
        EXPECT_NEAR(claim.world_position.x, body.frame.transform_point(claim.local_position).x, 1e-9);
        ++tick;
    }
    // Stepping off: measured from where the body carried the last claim.
    body.frame.set_translation({static_cast<double>(tick) * 0.5, 0.0, 0.0});
    const vx_vec3d off = body.frame.transform_point({3.25 + 1.0, -6.0, 0.1});
    movement_claim step{off, off, 0, 0};
    EXPECT_EQ(bound_movement_claim(state, step, tick, walker, &body), e_claim_outcome::accepted);
    // A body that is not loaded.
    movement_claim lost{{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, 8, 0};
    EXPECT_EQ(bound_movement_claim(state, lost, tick, walker, &body), e_claim_outcome::dropped);
}

TEST(MovementClaimBound, EachModeHasItsAllowance)
{
    struct mode_case
    {
        std::string name;
        e_claim_mode mode;
        vx_vec3d claimed;
        vx_vec3d stored;
    };
    // 30 ticks (0.5 s) after a claim at the origin.
    const std::vector<mode_case> cases = {
        {"walking", e_claim_mode::walking, {20.0, 0.0, 0.0}, {9.5, 0.0, 0.0}},
        {"in water", e_claim_mode::water, {20.0, 0.0, 0.0}, {7.0, 0.0, 0.0}},
        {"on a ladder", e_claim_mode::ladder, {0.0, 20.0, 0.0}, {0.0, 4.5, 0.0}},
        {"seated: within 3 m and the slack of the seat",
         e_claim_mode::seated,
         {20.0, 0.0, 0.0},
         {6.0, 0.0, 0.0}},
        {"carried: the server's placement", e_claim_mode::held, {20.0, 0.0, 0.0}, {1.0, 2.0, 3.0}},
    };
    for (const mode_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        movement_claim_state state;
        movement_claim_character character;
        movement_claim start{{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, 0, 0};
        (void)bound_movement_claim(state, start, 10, character, nullptr);
        character.mode = c.mode;
        character.seat_point = {1.0, 0.0, 0.0};
        character.server_position = {1.0, 2.0, 3.0};
        movement_claim claim{c.claimed, c.claimed, 0, 0};
        (void)bound_movement_claim(state, claim, 40, character, nullptr);
        EXPECT_NEAR((claim.world_position - c.stored).length(), 0.0, 1e-9);
    }
    // With no_clip only the world box holds.
    movement_claim_state state;
    movement_claim_character flying;
    flying.no_clip = true;
    movement_claim start{{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, 0, 0};
    (void)bound_movement_claim(state, start, 10, flying, nullptr);
    movement_claim far{{5000.0, 20000.0, 0.0}, {5000.0, 20000.0, 0.0}, 0, 0};
    EXPECT_EQ(bound_movement_claim(state, far, 11, flying, nullptr), e_claim_outcome::clamped);
    EXPECT_EQ(far.world_position.x, 5000.0);
    EXPECT_EQ(far.world_position.y, claim_world_max_y);
}

} // namespace
