#pragma once
// c_vehicle_slot_base: the root of every port kind (logic, fluid, torque, electric, rope, sail).
// Ports are members of their component and are never deleted through this base.

#include <cstdint>

class c_vehicle_logic_slot;
class c_vehicle_fluid_slot;
class c_vehicle_torque_slot;
class c_vehicle_electric_slot;
class c_vehicle_rope_slot;
class c_vehicle_sail_slot;

class c_vehicle_slot_base
{
public:
    // Each kind answers its own cast with itself; the rest give null.
    [[nodiscard]] virtual c_vehicle_logic_slot* as_logic() { return nullptr; }
    [[nodiscard]] virtual c_vehicle_fluid_slot* as_fluid() { return nullptr; }
    [[nodiscard]] virtual c_vehicle_torque_slot* as_torque() { return nullptr; }
    [[nodiscard]] virtual c_vehicle_electric_slot* as_electric() { return nullptr; }
    [[nodiscard]] virtual c_vehicle_rope_slot* as_rope() { return nullptr; }
    [[nodiscard]] virtual c_vehicle_sail_slot* as_sail() { return nullptr; }
    // Outputs push their value into every linked input; everything else does nothing.
    virtual void propagate() {}

    // Saved; non-zero when the port is wired in the editor.
    std::uint32_t editor_connected = 0;

protected:
    c_vehicle_slot_base() = default;
    c_vehicle_slot_base(const c_vehicle_slot_base&) = default;
    c_vehicle_slot_base& operator=(const c_vehicle_slot_base&) = default;
    ~c_vehicle_slot_base() = default;
};
