#pragma once
// Named binders of the enumerated attributes of component definitions and the records inside
// them. Each instance fixes its attribute name and default; the stored text is the 32-bit signed
// value in decimal, written only when it differs from the default, never range-checked on
// reading. In binary mode the value travels as its 4 raw bytes.
//
//     serialise_attr_category(archive, node, definition.category);

#include "engine/serialise/formats/xml_attribute_name.h"
#include "engine/serialise/vx_archive.h"
#include "engine/serialise/vx_xml_document.h"

#include <concepts>
#include <cstdint>

// A field bound by an enum binder: a 32-bit enumeration or its plain signed value.
template <typename T>
concept xml_enum_field = std::same_as<T, std::int32_t> || vx_enum32<T>;

template <xml_attribute_name Name, std::int32_t Default>
struct xml_enum_binder
{
    static constexpr const char* name = Name.text;
    static constexpr std::int32_t default_value = Default;

    template <xml_enum_field T>
    void operator()(vx_xml_document& document, vx_xml_node* node, T& value) const
    {
        auto number = static_cast<std::int32_t>(value);
        document.serialise_attr_s32(node, Name.text, number, Default);
        if (!document.is_writing())
        {
            value = static_cast<T>(number);
        }
    }

    template <xml_enum_field T>
    void operator()(vx_archive& archive, vx_xml_node* node, T& value) const
    {
        if (archive.is_binary())
        {
            archive.get_stream()->serialise_value(value);
            return;
        }
        (*this)(*archive.get_document(), node, value);
    }
};

// Component definition keys.
inline constexpr xml_enum_binder<"category", 0> serialise_attr_category;
inline constexpr xml_enum_binder<"type", 0> serialise_attr_definition_type;
inline constexpr xml_enum_binder<"block_type", 0> serialise_attr_block_type;
inline constexpr xml_enum_binder<"constraint_type", 0> serialise_attr_constraint_type;
inline constexpr xml_enum_binder<"constraint_axis", 0> serialise_attr_constraint_axis;
inline constexpr xml_enum_binder<"seat_pose", 0> serialise_attr_seat_pose;
inline constexpr xml_enum_binder<"trans_conn_type", 0> serialise_attr_trans_conn_type;
inline constexpr xml_enum_binder<"wheel_type", 0> serialise_attr_wheel_type;
inline constexpr xml_enum_binder<"button_type", 0> serialise_attr_button_type;
inline constexpr xml_enum_binder<"light_type", 0> serialise_attr_light_type;
inline constexpr xml_enum_binder<"custom_door_type", 0> serialise_attr_custom_door_type;
inline constexpr xml_enum_binder<"logic_gate_type", 0> serialise_attr_logic_gate_type;
inline constexpr xml_enum_binder<"indicator_type", 0> serialise_attr_indicator_type;
inline constexpr xml_enum_binder<"connector_type", 0> serialise_attr_connector_type;
inline constexpr xml_enum_binder<"gyro_type", 0> serialise_attr_gyro_type;
inline constexpr xml_enum_binder<"water_component_type", 0> serialise_attr_water_component_type;
inline constexpr xml_enum_binder<"torque_component_type", 0> serialise_attr_torque_component_type;
inline constexpr xml_enum_binder<"jet_engine_component_type", 0> serialise_attr_jet_engine_component_type;
inline constexpr xml_enum_binder<"inventory_class", 0> serialise_attr_inventory_class;
inline constexpr xml_enum_binder<"electric_type", 0> serialise_attr_electric_type;
inline constexpr xml_enum_binder<"composite_type", 0> serialise_attr_composite_type;
inline constexpr xml_enum_binder<"weapon_type", 0> serialise_attr_weapon_type;
inline constexpr xml_enum_binder<"weapon_class", 1> serialise_attr_weapon_class;
inline constexpr xml_enum_binder<"weapon_belt_type", 0> serialise_attr_weapon_belt_type;
inline constexpr xml_enum_binder<"rocket_type", 1> serialise_attr_rocket_type;
inline constexpr xml_enum_binder<"engine_module_type", 0> serialise_attr_engine_module_type;
inline constexpr xml_enum_binder<"steam_component_type", 0> serialise_attr_steam_component_type;
inline constexpr xml_enum_binder<"nuclear_component_type", 0> serialise_attr_nuclear_component_type;
inline constexpr xml_enum_binder<"radar_type", 0> serialise_attr_radar_type;
inline constexpr xml_enum_binder<"tool_type", 0> serialise_attr_tool_type;
inline constexpr xml_enum_binder<"oil_component_type", 0> serialise_attr_oil_component_type;

// Definition surfaces and couplings.
inline constexpr xml_enum_binder<"rotation", 0> serialise_attr_rotation;
inline constexpr xml_enum_binder<"shape", 0> serialise_attr_shape;
inline constexpr xml_enum_binder<"trans_type", 0> serialise_attr_trans_type;
inline constexpr xml_enum_binder<"coupling_gender", 0> serialise_attr_coupling_gender;

// Definition logic nodes (and any other record whose "type" defaults to 0).
inline constexpr xml_enum_binder<"mode", 0> serialise_attr_mode;
inline constexpr xml_enum_binder<"type", 0> serialise_attr_type;
