/*
 * Passes values between a component, its torque port and the port's network, and serialises the
 * state of ports and networks. Joining a network sets the link that an exchange depends on. Values
 * read from an archive are made finite first, and the speeds then go through `read_shaft_speed`.
 */
#include "vehicle/components/c_vehicle_torque_slot.h"
#include "vehicle/components/component_read_bounds.h"

#include <cmath>

namespace
{
void torque_read_finite(vx_archive& archive, vx_xml_node* element, const char* name, float& value,
                        float default_value)
{
    archive.serialise_float(element, name, value, default_value);
    if (!archive.is_writing() && !std::isfinite(value))
    {
        value = default_value;
    }
}
} // namespace

void c_vehicle_torque_slot::exchange(float mass_in, float demand_in, float& speed)
{
    if (network == nullptr)
    {
        return;
    }
    mass = mass_in;
    demand = demand_in;
    // This is the flow already on the port, so the mass and demand just stored cannot change it
    // within this call.
    speed = flow;
}

void c_vehicle_torque_slot::serialise(vx_archive& archive, vx_xml_node* element)
{
    archive.serialise_u32(element, "editor_connected", editor_connected, 0);
    torque_read_finite(archive, element, "mass", mass, 0.0f);
    torque_read_finite(archive, element, "demand", demand, 0.0f);
    torque_read_finite(archive, element, "flow", flow, 0.0f);
    if (!archive.is_writing())
    {
        flow = read_shaft_speed("flow", flow);
    }
    torque_read_finite(archive, element, "factor", factor, 1.0f);
    torque_read_finite(archive, element, "ratio", ratio, 1.0f);
}

void c_vehicle_torque_network::add_slot(c_vehicle_torque_slot* port)
{
    // The membership test keeps the network step from summing one port twice.
    if (port == nullptr || slots.contains(port))
    {
        return;
    }
    slots.push_back(port);
    port->network = this;
}

void c_vehicle_torque_network::serialise(vx_archive& archive, vx_xml_node* element)
{
    torque_read_finite(archive, element, "rps", speed, 0.0f);
    if (!archive.is_writing())
    {
        speed = read_shaft_speed("rps", speed);
    }
}
