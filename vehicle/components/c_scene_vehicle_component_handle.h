#pragma once
// c_scene_vehicle_component_handle: the handle (type 22), a grip on a vehicle a character holds
// with either hand. The connector and the magnet keep this handle part unchanged.

#include "engine/core/vx_ring_array.h"
#include "vehicle/components/c_scene_vehicle_component_extended_base.h"

class c_scene_object_character;

class c_scene_vehicle_component_handle : public c_scene_vehicle_component_extended_base
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override;
    // The ids of this class and of the classes derived from it.
    static constexpr vehicle_component_type_set component_types{e_vehicle_component_type::connector,
                                                                e_vehicle_component_type::handle,
                                                                e_vehicle_component_type::magall};
    [[nodiscard]] bool can_interact() const override;

    // Removes the first entry of the character, keeping the order of the rest; the storage is
    // freed when the list empties. Nothing when the character is not listed.
    void forget_character(const c_scene_object_character* character);

    // The characters gripping this handle (not owned), one entry per grip.
    vx_ring_array<c_scene_object_character*> holders;
};

static_assert(
    component_types_nest<c_scene_vehicle_component_handle, c_scene_vehicle_component_extended_base>);

inline c_scene_vehicle_component_handle* c_scene_vehicle_component_base::as_handle()
{
    return component_cast<c_scene_vehicle_component_handle>(this);
}
