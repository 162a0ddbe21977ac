#include "game/logic/mineral_drilling.h"

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/random.h"
#include "game/logic/c_logic_peer_session.h"
#include "net/messages/client_to_server_requests_53_104.h"
#include "net/messages/server_to_client_event_pushes.h"
#include "vehicle/bodies/c_vehicle_machine_islands.h"
#include "vehicle/components/c_scene_vehicle_component_steam.h"
#include "vehicle/components/vehicle_peers.h"
#include "world/environment/c_world_layers.h"
#include "world/objects/c_mineral_manager.h"

#include <algorithm>
#include <cmath>

namespace
{

bool drill_finite3(const vx_vec3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

vx_vec3d unit_or_zero(const vx_vec3d& v)
{
    const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(length > 0.0) || !std::isfinite(length))
        return {};
    return {v.x / length, v.y / length, v.z / length};
}

// The session's remote peers as the drill's store change tells them (the host's store already
// holds the amount).
class drilling_peers final : public vehicle_peers
{
public:
    explicit drilling_peers(c_logic_peer_session* session) : m_session(session) {}

    [[nodiscard]] bool is_authority() const override { return true; }
    [[nodiscard]] std::uint32_t peer_count() const override
    {
        return m_session != nullptr ? m_session->peer_count() : 0;
    }
    void push_hopper_level(std::uint32_t vehicle_id, std::uint32_t body_index, const vx_vec3i& voxel,
                           std::int32_t amount, std::uint32_t type) override
    {
        for (std::uint32_t p = 0; p < peer_count(); ++p)
        {
            c_logic_peer& peer = m_session->peer_at(p);
            c_server_to_client_event_list* events = peer.update_events();
            if (events != nullptr && !peer.is_host())
                queue_event_set_vehicle_hopper_level(*events, vehicle_id, body_index, voxel,
                                                     static_cast<std::uint32_t>(amount), type);
        }
    }

private:
    c_logic_peer_session* m_session;
};

// One mined unit of the kind into the drill's store while it has room: through the drill's own
// store change, which takes it at once; a record without its part keeps the count itself. The
// record's counts follow either way, so a second unit in the same tick counts on from this one.
bool store_mined_unit(drill_registration& drill, std::int32_t kind, drilling_peers& peers)
{
    if (drill.component != nullptr)
    {
        if (!drill.component->take_into_store(&peers, drill.vehicle_id, drill.body_id, kind))
            return false;
        drill.hopper_counts = drill.component->ore_island->amounts;
        return true;
    }
    std::int64_t total = 0;
    for (const std::int32_t count : drill.hopper_counts)
        total += count;
    if (total >= drill.hopper_capacity)
        return false;
    const std::int32_t count = ++drill.hopper_counts[static_cast<std::size_t>(kind)];
    peers.push_hopper_level(drill.vehicle_id, drill.body_id, drill.voxel, count,
                            static_cast<std::uint32_t>(kind));
    return true;
}

// One unit of the rock whose countdown ran out, for the drill: into its store while it has room,
// else thrown out as a lump within the machines' ore budget. A lump the budget refuses stays in
// the rock, which is tried again in a later tick.
void yield_unit(mineral_drilling& drilling, mineral_drilling_context& context, drilling_peers& peers,
                c_mineral_rock& rock, std::uint32_t index, drill_registration& drill)
{
    const bool stored = store_mined_unit(drill, rock.type, peers);
    if (!stored && context.take_lump_budget && !context.take_lump_budget())
        return;
    rock.count -= 1;
    rock.cooldown = mineral_drilling::mining_countdown;
    if (context.session != nullptr)
    {
        for (std::uint32_t p = 0; p < context.session->peer_count(); ++p)
        {
            c_logic_peer& peer = context.session->peer_at(p);
            c_server_to_client_event_list* events = peer.update_events();
            if (events != nullptr && !peer.is_host())
                queue_event_sync_mineral_deposit(*events, static_cast<std::uint16_t>(index),
                                                 static_cast<std::uint32_t>(rock.count));
        }
    }
    if (stored || !context.push_request)
        return;
    const vx_vec3d along = unit_or_zero(drill.tip - drill.base);
    const vx_vec3d axis = unit_or_zero(rock.transform.column3(1));
    const float speed = random_float_lcg(drilling.state, 3.25f, 7.75f);
    auto request = vx_make_owned<c_client_to_server_request_spawn_coal>();
    request->position = drill.base + along * 0.5;
    request->velocity = vx_vec3{static_cast<float>(axis.x) * speed, static_cast<float>(axis.y) * speed,
                                static_cast<float>(axis.z) * speed};
    request->amount = static_cast<std::uint32_t>(rock.type);
    context.push_request(std::move(request));
}

} // namespace

void update_mineral_drilling(mineral_drilling& drilling, mineral_drilling_context& context)
{
    context.layers.prune_drill_registrations();
    drilling_peers peers(context.session);
    const auto& drills = context.layers.drill_registrations;
    if (drills.size() == 0)
        return;
    // The drills that can mine, and the box around their tips: a rock whose reach misses the box
    // needs no look at any drill.
    drilling.m_tips.clear();
    vx_vec3d low{HUGE_VAL, HUGE_VAL, HUGE_VAL};
    vx_vec3d high{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (std::uint32_t d = 0; d < drills.size(); ++d)
    {
        const drill_registration& drill = *drills.at(d);
        if (!drill_finite3(drill.tip) || !drill_finite3(drill.base))
            continue;
        drilling.m_tips.push_back({drill.tip, d});
        low = {std::min(low.x, drill.tip.x), std::min(low.y, drill.tip.y), std::min(low.z, drill.tip.z)};
        high = {std::max(high.x, drill.tip.x), std::max(high.y, drill.tip.y), std::max(high.z, drill.tip.z)};
    }
    if (drilling.m_tips.empty())
        return;
    auto& rocks = context.minerals.rocks;
    // The event names a rock by a 16-bit index.
    const std::uint32_t rock_count = std::min<std::uint32_t>(rocks.size(), 0x10000u);
    for (std::uint32_t i = 0; i < rock_count; ++i)
    {
        c_mineral_rock& rock = rocks.at(i);
        // The rock's ore type is the hopper's store index and a lump's kind alike: 0 to 11.
        if (rock.count == 0 || rock.type < 0 ||
            rock.type >= static_cast<std::int32_t>(drill_registration::ore_kind_count))
            continue;
        bool inverted = false;
        vx_mat4d inverse;
        // A tip farther from the rock's origin than the box's corner can reach is outside: most
        // rocks need no inverse. The bound takes every column's length, so it holds for any
        // scale or shear; a transform that is not finite skips no tip.
        const vx_vec3d origin = rock.transform.column3(3);
        double columns = 0.0;
        for (int c = 0; c < 3; ++c)
        {
            const vx_vec3d axis = rock.transform.column3(c);
            columns += axis.x * axis.x + axis.y * axis.y + axis.z * axis.z;
        }
        const double corner = 2.0 * mineral_drilling::rock_half_width * mineral_drilling::rock_half_width +
                              mineral_drilling::rock_half_height * mineral_drilling::rock_half_height;
        const double reach_squared = corner * columns * 1.0001;
        const double outside_x = std::max(low.x - origin.x, 0.0) + std::max(origin.x - high.x, 0.0);
        const double outside_y = std::max(low.y - origin.y, 0.0) + std::max(origin.y - high.y, 0.0);
        const double outside_z = std::max(low.z - origin.z, 0.0) + std::max(origin.z - high.z, 0.0);
        if (outside_x * outside_x + outside_y * outside_y + outside_z * outside_z > reach_squared)
            continue;
        for (const mineral_drilling::drill_tip& tip : drilling.m_tips)
        {
            if (rock.count == 0)
                break;
            drill_registration& drill = *drills.at(tip.index);
            const vx_vec3d away = tip.tip - origin;
            if (away.x * away.x + away.y * away.y + away.z * away.z > reach_squared)
                continue;
            if (!inverted)
            {
                inverse = rock.transform.inverse();
                inverted = true;
            }
            const vx_vec3d local = inverse.transform_point(drill.tip);
            if (!(std::fabs(local.x) <= mineral_drilling::rock_half_width &&
                  std::fabs(local.y) <= mineral_drilling::rock_half_height &&
                  std::fabs(local.z) <= mineral_drilling::rock_half_width))
                continue;
            drill.in_rock = true;
            if (rock.cooldown > 0.1f)
            {
                const float speed = std::isfinite(drill.drill_speed) ? std::fabs(drill.drill_speed) : 0.0f;
                rock.cooldown -= std::min({speed, rock.cooldown, mineral_drilling::countdown_step_limit});
                continue;
            }
            yield_unit(drilling, context, peers, rock, i, drill);
        }
    }
}
