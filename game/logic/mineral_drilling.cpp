#include "game/logic/mineral_drilling.h"

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/random.h"
#include "game/logic/c_logic_peer_session.h"
#include "net/messages/client_to_server_requests_53_104.h"
#include "net/messages/server_to_client_event_pushes.h"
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

} // namespace

void update_mineral_drilling(mineral_drilling& drilling, mineral_drilling_context& context)
{
    context.layers.prune_drill_registrations();
    drilling.m_sent.clear();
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
            rock.count -= 1;
            rock.cooldown = mineral_drilling::mining_countdown;
            const auto kind_index = static_cast<std::uint32_t>(rock.type);
            if (context.session != nullptr)
            {
                for (std::uint32_t p = 0; p < context.session->peer_count(); ++p)
                {
                    c_logic_peer& peer = context.session->peer_at(p);
                    c_server_to_client_event_list* events = peer.update_events();
                    if (events != nullptr && !peer.is_host())
                        queue_event_sync_mineral_deposit(*events, static_cast<std::uint16_t>(i),
                                                         static_cast<std::uint32_t>(rock.count));
                }
            }
            // The hopper as applied so far plus what this tick already sent to it.
            std::int64_t total = 0;
            for (const std::int32_t count : drill.hopper_counts)
                total += count;
            mineral_drilling::sent_units* sent_kind = nullptr;
            for (mineral_drilling::sent_units& sent : drilling.m_sent)
            {
                if (sent.hopper != &drill)
                    continue;
                total += sent.units;
                if (sent.kind_index == kind_index)
                    sent_kind = &sent;
            }
            if (total < drill.hopper_capacity)
            {
                if (sent_kind == nullptr)
                    sent_kind =
                        &drilling.m_sent.emplace_back(mineral_drilling::sent_units{&drill, kind_index, 0});
                sent_kind->units += 1;
                const std::int32_t count = drill.hopper_counts[kind_index] + sent_kind->units;
                if (context.session != nullptr)
                {
                    for (std::uint32_t p = 0; p < context.session->peer_count(); ++p)
                    {
                        c_server_to_client_event_list* events = context.session->peer_at(p).update_events();
                        if (events != nullptr)
                            queue_event_set_vehicle_hopper_level(
                                *events, drill.vehicle_id, drill.body_id, drill.voxel,
                                static_cast<std::uint32_t>(count), kind_index);
                    }
                }
                continue;
            }
            if (!context.push_request)
                continue;
            const vx_vec3d along = unit_or_zero(drill.tip - drill.base);
            const vx_vec3d axis = unit_or_zero(rock.transform.column3(1));
            const float speed = random_float_lcg(drilling.state, 3.25f, 7.75f);
            auto request = vx_make_owned<c_client_to_server_request_spawn_coal>();
            request->position = drill.base + along * 0.5;
            request->velocity =
                vx_vec3{static_cast<float>(axis.x) * speed, static_cast<float>(axis.y) * speed,
                        static_cast<float>(axis.z) * speed};
            request->amount = static_cast<std::uint32_t>(rock.type);
            context.push_request(std::move(request));
        }
    }
}
