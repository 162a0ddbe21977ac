// The fluid, torque and electric network steps of a vehicle's tick.
#include "engine/physics/vx_physics_scene_object.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/c_vehicle_electric_slot.h"
#include "vehicle/scene/c_scene_vehicle.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// Largest part of a battery's capacity that joins the pool in one tick.
constexpr float battery_pool_limit = 10.0f;

// Gives the port's position from its owner's voxel position at 0.25 per voxel. Without an owner
// the result is the zero vector, and without a physics object it is the unrotated position in the
// vehicle's own frame.
vx_vec3d slot_world_position(const c_vehicle_fluid_slot& slot)
{
    const c_scene_vehicle_component_base* component = slot.owner;
    if (component == nullptr)
        return {};
    const vx_vec3d local(component->voxel_position.x * 0.25, component->voxel_position.y * 0.25,
                         component->voxel_position.z * 0.25);
    const c_scene_vehicle_body* body = component->body;
    if (body == nullptr || body->physics_object == nullptr)
        return local;
    // The centre of mass is subtracted first because the transform is applied to positions
    // measured from it.
    return body->physics_object->get_transform().transform_point(
        local - vx_vec3d(body->centre_of_mass.x, body->centre_of_mass.y, body->centre_of_mass.z));
}

void step_fluid_network(c_vehicle_fluid_network& network)
{
    // 1. Centre of the ports; a network without ports keeps the origin.
    network.centre = vx_vec3d();
    if (!network.slots.empty())
    {
        vx_vec3d sum;
        // A port without an owner adds zero here yet still counts in the divisor, so it pulls the
        // centre towards the origin.
        for (const c_vehicle_fluid_slot* slot : network.slots)
            sum = sum + slot_world_position(*slot);
        network.centre = sum * (1.0 / static_cast<double>(network.slots.size()));
    }
    // 2. Scale what is asked to what the network holds (f) and has room for (1 - f).
    const float f = network.contents.vol_total;
    // Positive demand draws from the network and negative demand feeds it; both totals are kept as
    // positive amounts.
    float out = 0.0f;
    float in = 0.0f;
    for (const c_vehicle_fluid_slot* slot : network.slots)
    {
        if (slot->demand > 0.0f)
            out += slot->demand;
        else if (slot->demand < 0.0f)
            in -= slot->demand;
    }
    const float a = in > 1.0f - f && in > 0.0f ? (1.0f - f) / in : 1.0f;
    // With f = 0.2 and a total draw of 0.5, b is 0.4, so a port asking for 0.5 is granted 0.5 *
    // 0.4 * 0.6 = 0.12 before the ramp. The test on out avoids a division by zero.
    const float b = out > f && out > 0.0f ? f / out : 1.0f;
    // 3. Grants, ramped against last tick's.
    for (c_vehicle_fluid_slot* slot : network.slots)
    {
        const float r = slot->demand;
        float g = 0.0f;
        if (r > 0.0f)
            g = r * b * 0.6f;
        else if (r < 0.0f)
            g = r * a * 0.6f;
        // Flow may grow by only 0.001 per tick but may drop to zero at once, and a reversal starts
        // at no more than 0.001. From q = 0.01, a grant of 0.12 becomes 0.011.
        const float q = slot->previous_flow;
        if (q <= 0.0f)
            g = std::clamp(g, q - 0.001f, 0.001f);
        else
            g = std::clamp(g, -0.001f, q + 0.001f);
        // std::clamp lets NaN through, and a stored NaN would feed next tick's ramp.
        if (!std::isfinite(g))
            g = 0.0f;
        slot->flow = g;
        slot->previous_flow = g;
        // Demand lasts one tick, so a port that isn't asked again ramps from a grant of zero.
        slot->demand = 0.0f;
    }
}

// A port still to be entered: r is the share of the root's momentum left on arrival, g the product
// of the signed gear ratios from the root.
struct gear_entry
{
    c_vehicle_torque_slot* slot = nullptr;
    float r = 0.0f;
    float g = 0.0f;
};

struct visited_network
{
    c_vehicle_torque_network* network = nullptr;
    float g = 0.0f;
};

// Appends a gear entry for each port of the network with a partner; a ratio of 0 or not
// finite passes nothing.
void queue_gear_partners(const c_vehicle_torque_network& network, float r, float g,
                         std::vector<gear_entry>& queue)
{
    // The port the walk came in by is not left out, so the previous network is queued again.
    // Ratios of 2 and 0.5 on the two sides bring g back to 1 and pass the agreement test in
    // step_torque_network.
    for (c_vehicle_torque_slot* slot : network.slots)
    {
        if (slot->partner == nullptr)
            continue;
        const float next_g = g * slot->ratio;
        if (!std::isfinite(next_g) || next_g == 0.0f)
            continue;
        queue.push_back({slot->partner, r * slot->factor * 0.95f, next_g});
    }
}

// Updates the root's own speed, then adds its momentum and inertia to the networks geared to it.
// Their speeds stay as they are until finish_network_step, so one root's push doesn't leak into
// the speed another root sends.
void step_torque_network(c_vehicle_torque_network& root, std::vector<gear_entry>& queue,
                         std::vector<visited_network>& visited)
{
    // 1. Speed and inertia from the ports; a sum not above 0 keeps the speed.
    float mass_sum = 0.0f;
    float drive_sum = 0.0f;
    for (const c_vehicle_torque_slot* slot : root.slots)
    {
        mass_sum += slot->mass;
        drive_sum += slot->mass * slot->demand;
    }
    const float inertia = 1.0f + mass_sum;
    if (inertia > 0.0f && std::isfinite(inertia) && std::isfinite(drive_sum))
    {
        // The old speed has weight 1. At speed 10, one port of mass 1 and demand 4 gives (10 + 4)
        // / 2 = 7.
        root.speed = (root.speed + drive_sum) / inertia;
        root.inertia = inertia;
    }
    else
    {
        // Zero inertia gives the kept speed no weight in finish_network_step, where partners'
        // contributions can still replace it.
        root.inertia = 0.0f;
        return;
    }
    // 2-4. Momentum through the gears, breadth first.
    queue.clear();
    visited.clear();
    visited.push_back({&root, 1.0f});
    queue_gear_partners(root, 1.0f, 1.0f, queue);
    // Walked by index because queue_gear_partners appends to the queue, which can invalidate
    // iterators and references.
    for (std::size_t front = 0; front < queue.size(); ++front)
    {
        const gear_entry entry = queue[front];
        c_vehicle_torque_network* network = entry.slot->network;
        // Written as a negated comparison so that a NaN share is dropped too.
        if (network == nullptr || !(entry.r > 0.001f))
            continue;
        const auto seen = std::find_if(visited.begin(), visited.end(),
                                       [network](const visited_network& v) { return v.network == network; });
        if (seen != visited.end())
        {
            // A second path must agree with the first within about ten percent. Ratios 2 and 1.9
            // give 1.05 and pass; 2 and 1 give 2 and jam, as do opposite signs, whose quotient is
            // negative.
            const float share = seen->g / entry.g;
            if (share < 0.9f || share > 1.1f)
            {
                // Gears that disagree jam everything this root reached.
                for (const visited_network& v : visited)
                {
                    // This also wipes momentum that earlier roots have added. The added inertia
                    // then slows the network: a root of inertia 3 at speed 10 would finish at 30 /
                    // 6 = 5 if nothing else contributed.
                    v.network->momentum_in = 0.0f;
                    v.network->inertia_in += root.inertia;
                }
                return;
            }
            continue;
        }
        visited.push_back({network, entry.g});
        const float sign = entry.g < 0.0f ? -1.0f : 1.0f;
        // Only the sign of g enters the momentum, while its size divides the inertia, so their
        // quotient is the root's speed times g. Speed 10, inertia 4, g = 2 and r = 0.95 add 38 and
        // 1.9, which pull towards 20.
        network->momentum_in += sign * root.speed * root.inertia * entry.r;
        network->inertia_in += root.inertia * entry.r / std::fabs(entry.g);
        queue_gear_partners(*network, entry.r, entry.g, queue);
    }
}

c_vehicle_electric_slot* electric_of(c_vehicle_slot_base* slot)
{
    return slot != nullptr ? slot->as_electric() : nullptr;
}

// Work lists of the network step, kept per thread so that a tick allocates nothing once they
// have grown to the largest vehicle's networks. Each use clears them first.
struct network_step_lists
{
    std::vector<gear_entry> queue;
    std::vector<visited_network> visited;
    std::vector<c_vehicle_link_network*> pending;
    std::vector<c_vehicle_link_network*> reached;
};

network_step_lists& network_step_scratch()
{
    // Callers on one thread share these lists, so a nested use would overwrite the outer one's
    // work.
    thread_local network_step_lists lists;
    return lists;
}

} // namespace

// Fluid flows are final after this call, but torque and charge are left in between:
// finish_network_step turns the gathered momentum into speeds, and end_network_step must return
// the pooled charge to the batteries.
void c_scene_vehicle::step_networks()
{
    for (const vx_owned_ptr<c_vehicle_fluid_network>& network : networks.fluid_networks)
        step_fluid_network(*network);

    network_step_lists& lists = network_step_scratch();
    for (const vx_owned_ptr<c_vehicle_torque_network>& network : networks.torque_networks)
        step_torque_network(*network, lists.queue, lists.visited);

    std::vector<c_vehicle_link_network*>& pending = lists.pending;
    std::vector<c_vehicle_link_network*>& reached = lists.reached;
    for (const vx_owned_ptr<c_vehicle_link_network>& root : networks.electric_networks)
    {
        // A network reached from an earlier root already uses that root's pool. This relies on
        // end_network_step having cleared the pointers of the previous tick.
        if (root->store != nullptr)
            continue;
        // The pool lives inside the root network, and linked networks only point to it, so the
        // root must outlive their use of it.
        c_vehicle_charge_store* pool = &root->own_store;
        *pool = {};
        pending.assign(1, root.get());
        reached.clear();
        for (std::size_t front = 0; front < pending.size(); ++front)
        {
            c_vehicle_link_network* network = pending[front];
            if (network == nullptr || std::find(reached.begin(), reached.end(), network) != reached.end())
                continue;
            network->store = pool;
            for (c_vehicle_slot_base* base : network->slots)
            {
                c_vehicle_electric_slot* slot = electric_of(base);
                if (slot == nullptr)
                    continue;
                // Links are followed before the battery test, since ports that are not batteries
                // join networks too.
                if (slot->linked_port != nullptr)
                    pending.push_back(slot->linked_port->network);
                // A battery without capacity stays out of the pool and keeps its charge.
                if (!slot->is_source || !(slot->p_capacity > 0.0f) || !std::isfinite(slot->p_capacity))
                    continue;
                // A battery of capacity 50 at 0.5 lends c = 10: the pool gains capacity 10 and
                // charge 5, and p_charge falls by 0.1 to 0.4. One of capacity 4 lends everything
                // and drops to 0.
                const float c = std::min(slot->p_capacity, battery_pool_limit);
                pool->capacity += c;
                pool->charge += c * slot->p_charge;
                slot->p_charge -= c * slot->p_charge / slot->p_capacity;
            }
            reached.push_back(network);
        }
    }
}

void c_scene_vehicle::finish_network_step()
{
    for (const vx_owned_ptr<c_vehicle_torque_network>& network : networks.torque_networks)
    {
        const float total = network->inertia + network->inertia_in;
        // A network whose inertia sum is not above 0 keeps its speed.
        if (total > 0.0f && std::isfinite(total))
        {
            // An average weighted by inertia of the network's own speed and what its partners
            // sent.
            const float speed = (network->inertia * network->speed + network->momentum_in) / total;
            if (std::isfinite(speed))
                network->speed = speed;
        }
        network->effective_inertia = total;
        // step_torque_network adds to these sums, so they must start the next tick at zero.
        network->momentum_in = 0.0f;
        network->inertia_in = 0.0f;
        for (c_vehicle_torque_slot* slot : network->slots)
        {
            slot->flow = network->speed;
            slot->network_mass = network->effective_inertia;
        }
    }
    for (const vx_owned_ptr<c_vehicle_link_network>& network : networks.electric_networks)
    {
        if (network->store == nullptr)
            continue;
        const c_vehicle_charge_store& pool = *network->store;
        // An empty pool reads as level 0 rather than dividing by zero.
        const float level = pool.capacity > 0.0f ? pool.charge / pool.capacity : 0.0f;
        for (c_vehicle_slot_base* base : network->slots)
        {
            if (c_vehicle_electric_slot* slot = electric_of(base))
                slot->charge_fraction = level;
        }
    }
}

void c_scene_vehicle::end_network_step()
{
    for (const vx_owned_ptr<c_vehicle_fluid_network>& network : networks.fluid_networks)
        network->centre = vx_vec3d();
    for (const vx_owned_ptr<c_vehicle_link_network>& network : networks.electric_networks)
    {
        if (network->store != nullptr && !network->slots.empty())
        {
            const c_vehicle_charge_store& pool = *network->store;
            const float level = pool.capacity > 0.0f ? pool.charge / pool.capacity : 0.0f;
            for (c_vehicle_slot_base* base : network->slots)
            {
                c_vehicle_electric_slot* slot = electric_of(base);
                // These conditions and the limit below must match step_networks, or a battery
                // would get back a share it never lent.
                if (slot == nullptr || !slot->is_source || !(slot->p_capacity > 0.0f) ||
                    !std::isfinite(slot->p_capacity))
                    continue;
                // Each battery is refilled at the pool's common level, which evens out charge: two
                // of capacity 10 at 1 and 0 both end at 0.5 if the pool is otherwise untouched.
                const float back = level * std::min(slot->p_capacity, battery_pool_limit) / slot->p_capacity;
                slot->p_charge = std::clamp(slot->p_charge + back, 0.0f, 1.0f);
            }
        }
    }
    for (const vx_owned_ptr<c_vehicle_link_network>& network : networks.electric_networks)
        network->store = nullptr;
}
