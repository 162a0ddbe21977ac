/*
 * Builds a constant table that pairs an operation's name with the group interface declaring it,
 * entirely at compile time. Each row hands script_operation a pointer to a member; member_owner
 * takes the class out of that pointer's type and group_of turns the class into an enumerator, so
 * the group is never typed by hand. The name is a separate string and has to be kept equal to the
 * member by whoever edits the row. Once the table is complete, names_unique reads it back and a
 * static assertion stops the build on a repeated name. The table holds no pointers, so it
 * describes operations but cannot call them.
 */
#pragma once
// script_operation_order: the script operations in their contract order, each registered with its
// group interface. A row names the operation's member, so that renaming an operation or moving it
// to another group does not build until its row follows; the group interfaces declare their
// operations in this order too. An operation in two forms, at a voxel and by name (61-62, 73-104),
// keeps both names as rows; both call the one overridden form that takes the component's address. The
// operations beside the contract (addon_spawns_spent, notify_player_killed, vehicle_record_id) have no row.

#include "world/script_operators/script_operations.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <type_traits>

// One enumerator for each group reference in script_operations, in the same sequence. The values
// are implicit, running from 0 for objects to 7 for notifications, so an insertion in the middle
// shifts the ones after it. A new group also needs its own branch in group_of, or its rows do not
// build.
enum class e_script_operation_group : std::uint8_t
{
    // Rows 4-13, 39-41, 56, 61-62, 118 and 134. As value 0 it is also the group of a
    // value-initialised entry, so this enumerator alone does not prove that a row was filled in.
    objects,
    // Rows 14-25, 53, 105, 119-120, 126 and 133, which work on a vehicle as a whole.
    vehicles,
    // Rows 73-104 and 106-117, the largest group with 44 operations. Row 105 between the two runs
    // belongs to vehicles.
    components,
    // Rows 38, 42-48, 66-67, 72 and 121-125. The fires at 39-41 sit inside this stretch but belong
    // to objects, because fires are object records.
    environment,
    // Rows 1-2, 49-52, 57-58, 68-71, 131-132 and 135, so this group both opens and closes the
    // table.
    world,
    // Rows 26-36, 54 and 127-130.
    addons,
    // Rows 59 and 60 only: the request and the dispatch of its reply.
    http,
    // Rows 3, 37, 55 and 63-65. These run from the world to the scripts, while the other groups
    // serve calls the scripts make.
    notifications,
};

// A plain aggregate, so that script_operation can fill it with braces in a constant expression. It
// stores no operation number: the number comes from the position in the array, for example index 3
// holds spawn_object, which is operation 4. Reordering rows therefore renumbers operations.
struct script_operation_entry
{
    // A view that owns no characters. The rows pass string literals, which live as long as the
    // program, so the view stays valid; a name built at run time would have to outlive the entry.
    std::string_view name;
    // Deduced from the member pointer in script_operation, so moving an operation to another
    // interface changes this value as soon as the row names the new class.
    e_script_operation_group group;
};

namespace script_operation_detail
{
// Left without a definition on purpose: for a type that is not a pointer to member, such as a free
// function pointer, asking for class_type fails to compile instead of yielding a wrong group.
template <class member>
struct member_owner;
// Matches pointers to member functions as well as to data, because type may itself be a function
// type. For &script_object_operations::find_object, owner is script_object_operations and type is
// a function taking std::uint32_t and returning c_object_record*. The owner is the class that
// declares the member, not the one written before the name: a member merely inherited gives its
// base class here.
template <class owner, class type>
struct member_owner<type owner::*>
{
    using class_type = owner;
};

// Maps a group interface to its enumerator. The comparison is by exact type, so neither a base of
// an interface nor a class implementing it is accepted.
template <class group>
constexpr e_script_operation_group group_of()
{
    // The chain has to be if constexpr: branches not taken are discarded when the template is
    // instantiated, so the assertion in the last one is not evaluated for the seven groups tested
    // before it.
    if constexpr (std::is_same_v<group, script_object_operations>)
        return e_script_operation_group::objects;
    else if constexpr (std::is_same_v<group, script_vehicle_operations>)
        return e_script_operation_group::vehicles;
    else if constexpr (std::is_same_v<group, script_component_operations>)
        return e_script_operation_group::components;
    else if constexpr (std::is_same_v<group, script_environment_operations>)
        return e_script_operation_group::environment;
    else if constexpr (std::is_same_v<group, script_world_operations>)
        return e_script_operation_group::world;
    else if constexpr (std::is_same_v<group, script_addon_operations>)
        return e_script_operation_group::addons;
    else if constexpr (std::is_same_v<group, script_http_operations>)
        return e_script_operation_group::http;
    else
    {
        // The condition depends on the template parameter, which delays the check until group_of
        // is instantiated with a class that matched none of the branches above. A plain false here
        // could be rejected even when no row is at fault.
        static_assert(std::is_same_v<group, script_notification_operations>, "not a script operation group");
        // Row 3 reaches this line only because script_notification_operations declares
        // notify_vehicle_damaged again as an override. Without that declaration the pointer would
        // belong to the base that introduced the function, and the assertion above would stop the
        // build.
        return e_script_operation_group::notifications;
    }
}
} // namespace script_operation_detail

// One row: the operation's name and the group its member belongs to.
template <auto member>
constexpr script_operation_entry script_operation(std::string_view name)
{
    using owner = typename script_operation_detail::member_owner<decltype(member)>::class_type;
    // Only the type of the member pointer is used; its value is dropped. For clean_vehicles the
    // owner is script_vehicle_operations and the result is {"clean_vehicles", vehicles}.
    // Non-virtual members work just as well, which is how set_seated_at_voxel and
    // set_seated_by_name get rows. An overloaded member does not, since its address alone cannot
    // tell which overload is meant, so an operation's name must stay unique within its interface.
    return {name, script_operation_detail::group_of<owner>()};
}

// Change this together with the rows. One row too many does not compile, but std::array accepts
// fewer initialisers than its size and value-initialises the rest, leaving entries with an empty
// name and the group objects at the end.
inline constexpr std::size_t script_operation_count = 135;

// Row k - 1 is operation k.
inline constexpr std::array<script_operation_entry, script_operation_count> script_operation_order{{
    script_operation<&script_world_operations::next_map_id>("next_map_id"),                              // 1
    script_operation<&script_world_operations::run_custom_command>("run_custom_command"),                // 2
    script_operation<&script_notification_operations::notify_vehicle_damaged>("notify_vehicle_damaged"), // 3
    script_operation<&script_object_operations::spawn_object>("spawn_object"),                           // 4
    script_operation<&script_object_operations::despawn_object>("despawn_object"),                       // 5
    script_operation<&script_object_operations::spawn_character>("spawn_character"),                     // 6
    script_operation<&script_object_operations::spawn_animal>("spawn_animal"),                           // 7
    script_operation<&script_object_operations::spawn_creature>("spawn_creature"),                       // 8
    script_operation<&script_object_operations::spawn_equipment>("spawn_equipment"),                     // 9
    script_operation<&script_object_operations::find_object>("find_object"),                             // 10
    script_operation<&script_object_operations::set_character_item>("set_character_item"),               // 11
    script_operation<&script_object_operations::get_character_item>("get_character_item"),               // 12
    script_operation<&script_object_operations::set_creature_move_target>("set_creature_move_target"),   // 13
    script_operation<&script_vehicle_operations::spawn_vehicle_file>("spawn_vehicle_file"),              // 14
    script_operation<&script_vehicle_operations::spawn_addon_vehicle>("spawn_addon_vehicle"),            // 15
    script_operation<&script_vehicle_operations::set_vehicle_transform>("set_vehicle_transform"),        // 16
    script_operation<&script_vehicle_operations::is_location_clear>("is_location_clear"),                // 17
    script_operation<&script_vehicle_operations::reset_vehicle_state>("reset_vehicle_state"),            // 18
    script_operation<&script_vehicle_operations::despawn_vehicle>("despawn_vehicle"),                    // 19
    script_operation<&script_vehicle_operations::get_vehicle_transform>("get_vehicle_transform"),        // 20
    script_operation<&script_vehicle_operations::get_vehicle_name>("get_vehicle_name"),                  // 21
    script_operation<&script_vehicle_operations::get_vehicle_local>("get_vehicle_local"),                // 22
    script_operation<&script_vehicle_operations::push_vehicle_data>("push_vehicle_data"),                // 23
    script_operation<&script_vehicle_operations::set_vehicle_transponder>("set_vehicle_transponder"),    // 24
    script_operation<&script_vehicle_operations::clean_vehicles>("clean_vehicles"),                      // 25
    script_operation<&script_addon_operations::push_zones_with_tags>("push_zones_with_tags"),            // 26
    script_operation<&script_addon_operations::push_all_zones>("push_all_zones"),                        // 27
    script_operation<&script_addon_operations::push_zones_matching>("push_zones_matching"),              // 28
    script_operation<&script_addon_operations::is_in_transform_area>("is_in_transform_area"),            // 29
    script_operation<&script_addon_operations::is_in_zone>("is_in_zone"),                                // 30
    script_operation<&script_addon_operations::push_addon_count>("push_addon_count"),                    // 31
    script_operation<&script_addon_operations::push_addon_data>("push_addon_data"),                      // 32
    script_operation<&script_addon_operations::push_location_data>("push_location_data"),                // 33
    script_operation<&script_addon_operations::push_location_component_data>(
        "push_location_component_data"),                                                        // 34
    script_operation<&script_addon_operations::spawn_addon_component>("spawn_addon_component"), // 35
    script_operation<&script_addon_operations::spawn_addon_location>("spawn_addon_location"),   // 36
    script_operation<&script_notification_operations::notify_addon_component_spawned>(
        "notify_addon_component_spawned"),                                                              // 37
    script_operation<&script_environment_operations::spawn_explosion>("spawn_explosion"),               // 38
    script_operation<&script_object_operations::spawn_fire>("spawn_fire"),                              // 39
    script_operation<&script_object_operations::set_fire_data>("set_fire_data"),                        // 40
    script_operation<&script_object_operations::get_fire_data>("get_fire_data"),                        // 41
    script_operation<&script_environment_operations::spawn_tsunami>("spawn_tsunami"),                   // 42
    script_operation<&script_environment_operations::spawn_whirlpool>("spawn_whirlpool"),               // 43
    script_operation<&script_environment_operations::spawn_meteor>("spawn_meteor"),                     // 44
    script_operation<&script_environment_operations::spawn_meteor_shower>("spawn_meteor_shower"),       // 45
    script_operation<&script_environment_operations::spawn_tornado>("spawn_tornado"),                   // 46
    script_operation<&script_environment_operations::spawn_volcano_eruption>("spawn_volcano_eruption"), // 47
    script_operation<&script_environment_operations::push_volcanos>("push_volcanos"),                   // 48
    script_operation<&script_world_operations::set_currency>("set_currency"),                           // 49
    script_operation<&script_world_operations::get_currency>("get_currency"),                           // 50
    script_operation<&script_world_operations::set_research_points>("set_research_points"),             // 51
    script_operation<&script_world_operations::get_research_points>("get_research_points"),             // 52
    script_operation<&script_vehicle_operations::add_vehicle_damage>("add_vehicle_damage"),             // 53
    script_operation<&script_addon_operations::get_addon_path>("get_addon_path"),                       // 54
    script_operation<&script_notification_operations::notify_character_killed>(
        "notify_character_killed"),                                                              // 55
    script_operation<&script_object_operations::get_character_vehicle>("get_character_vehicle"), // 56
    script_operation<&script_world_operations::get_tile_at>("get_tile_at"),                      // 57
    script_operation<&script_world_operations::push_start_tile>("push_start_tile"),              // 58
    script_operation<&script_http_operations::http_get>("http_get"),                             // 59
    script_operation<&script_http_operations::dispatch_http_reply>("dispatch_http_reply"),       // 60
    script_operation<&script_object_operations::set_seated_at_voxel>("set_seated_at_voxel"),     // 61
    script_operation<&script_object_operations::set_seated_by_name>("set_seated_by_name"),       // 62
    script_operation<&script_notification_operations::notify_forest_fire_spawned>(
        "notify_forest_fire_spawned"), // 63
    script_operation<&script_notification_operations::notify_forest_fire_extinguished>(
        "notify_forest_fire_extinguished"),                                                   // 64
    script_operation<&script_notification_operations::notify_oil_spill>("notify_oil_spill"),  // 65
    script_operation<&script_environment_operations::set_oil_spill>("set_oil_spill"),         // 66
    script_operation<&script_environment_operations::get_oil_spill>("get_oil_spill"),         // 67
    script_operation<&script_world_operations::find_ocean_transform>("find_ocean_transform"), // 68
    script_operation<&script_world_operations::find_tile_transform>("find_tile_transform"),   // 69
    script_operation<&script_world_operations::get_tile_inventory>("get_tile_inventory"),     // 70
    script_operation<&script_world_operations::set_tile_inventory>("set_tile_inventory"),     // 71
    script_operation<&script_environment_operations::push_oil_deposits>("push_oil_deposits"), // 72
    script_operation<&script_component_operations::set_vehicle_seat_at_voxel>(
        "set_vehicle_seat_at_voxel"), // 73
    script_operation<&script_component_operations::set_vehicle_seat_by_name>(
        "set_vehicle_seat_by_name"), // 74
    script_operation<&script_component_operations::push_vehicle_sign_at_voxel>(
        "push_vehicle_sign_at_voxel"), // 75
    script_operation<&script_component_operations::push_vehicle_sign_by_name>(
        "push_vehicle_sign_by_name"), // 76
    script_operation<&script_component_operations::push_vehicle_button_at_voxel>(
        "push_vehicle_button_at_voxel"), // 77
    script_operation<&script_component_operations::push_vehicle_button_by_name>(
        "push_vehicle_button_by_name"), // 78
    script_operation<&script_component_operations::push_vehicle_dial_at_voxel>(
        "push_vehicle_dial_at_voxel"), // 79
    script_operation<&script_component_operations::push_vehicle_dial_by_name>(
        "push_vehicle_dial_by_name"), // 80
    script_operation<&script_component_operations::push_vehicle_tank_at_voxel>(
        "push_vehicle_tank_at_voxel"), // 81
    script_operation<&script_component_operations::push_vehicle_tank_by_name>(
        "push_vehicle_tank_by_name"), // 82
    script_operation<&script_component_operations::push_vehicle_battery_at_voxel>(
        "push_vehicle_battery_at_voxel"), // 83
    script_operation<&script_component_operations::push_vehicle_battery_by_name>(
        "push_vehicle_battery_by_name"), // 84
    script_operation<&script_component_operations::push_vehicle_hopper_at_voxel>(
        "push_vehicle_hopper_at_voxel"), // 85
    script_operation<&script_component_operations::push_vehicle_hopper_by_name>(
        "push_vehicle_hopper_by_name"), // 86
    script_operation<&script_component_operations::push_vehicle_weapon_at_voxel>(
        "push_vehicle_weapon_at_voxel"), // 87
    script_operation<&script_component_operations::push_vehicle_weapon_by_name>(
        "push_vehicle_weapon_by_name"), // 88
    script_operation<&script_component_operations::push_vehicle_seat_at_voxel>(
        "push_vehicle_seat_at_voxel"), // 89
    script_operation<&script_component_operations::push_vehicle_seat_by_name>(
        "push_vehicle_seat_by_name"), // 90
    script_operation<&script_component_operations::push_vehicle_rope_hook_at_voxel>(
        "push_vehicle_rope_hook_at_voxel"), // 91
    script_operation<&script_component_operations::push_vehicle_rope_hook_by_name>(
        "push_vehicle_rope_hook_by_name"),                                                              // 92
    script_operation<&script_component_operations::apply_button_at_voxel>("apply_button_at_voxel"),     // 93
    script_operation<&script_component_operations::apply_button_by_name>("apply_button_by_name"),       // 94
    script_operation<&script_component_operations::apply_keypad_at_voxel>("apply_keypad_at_voxel"),     // 95
    script_operation<&script_component_operations::apply_keypad_by_name>("apply_keypad_by_name"),       // 96
    script_operation<&script_component_operations::apply_tank_at_voxel>("apply_tank_at_voxel"),         // 97
    script_operation<&script_component_operations::apply_tank_by_name>("apply_tank_by_name"),           // 98
    script_operation<&script_component_operations::apply_battery_at_voxel>("apply_battery_at_voxel"),   // 99
    script_operation<&script_component_operations::apply_battery_by_name>("apply_battery_by_name"),     // 100
    script_operation<&script_component_operations::apply_hopper_at_voxel>("apply_hopper_at_voxel"),     // 101
    script_operation<&script_component_operations::apply_hopper_by_name>("apply_hopper_by_name"),       // 102
    script_operation<&script_component_operations::apply_weapon_at_voxel>("apply_weapon_at_voxel"),     // 103
    script_operation<&script_component_operations::apply_weapon_by_name>("apply_weapon_by_name"),       // 104
    script_operation<&script_vehicle_operations::spawn_vehicle_rope>("spawn_vehicle_rope"),             // 105
    script_operation<&script_component_operations::queue_button_press>("queue_button_press"),           // 106
    script_operation<&script_component_operations::press_button_by_name>("press_button_by_name"),       // 107
    script_operation<&script_component_operations::queue_keypad_value>("queue_keypad_value"),           // 108
    script_operation<&script_component_operations::set_keypad_by_name>("set_keypad_by_name"),           // 109
    script_operation<&script_component_operations::queue_tank_value>("queue_tank_value"),               // 110
    script_operation<&script_component_operations::set_tank_by_name>("set_tank_by_name"),               // 111
    script_operation<&script_component_operations::queue_battery_value>("queue_battery_value"),         // 112
    script_operation<&script_component_operations::set_battery_by_name>("set_battery_by_name"),         // 113
    script_operation<&script_component_operations::queue_hopper_value>("queue_hopper_value"),           // 114
    script_operation<&script_component_operations::set_hopper_by_name>("set_hopper_by_name"),           // 115
    script_operation<&script_component_operations::queue_weapon_value>("queue_weapon_value"),           // 116
    script_operation<&script_component_operations::set_weapon_by_name>("set_weapon_by_name"),           // 117
    script_operation<&script_object_operations::set_object_transform>("set_object_transform"),          // 118
    script_operation<&script_vehicle_operations::eject_vehicle_characters>("eject_vehicle_characters"), // 119
    script_operation<&script_vehicle_operations::get_vehicle_fire_count>("get_vehicle_fire_count"),     // 120
    script_operation<&script_environment_operations::get_date>("get_date"),                             // 121
    script_operation<&script_environment_operations::push_weather>("push_weather"),                     // 122
    script_operation<&script_environment_operations::set_weather>("set_weather"),                       // 123
    script_operation<&script_environment_operations::push_time>("push_time"),                           // 124
    script_operation<&script_environment_operations::get_clock_rate>("get_clock_rate"),                 // 125
    script_operation<&script_vehicle_operations::set_vehicle_tooltip>("set_vehicle_tooltip"),           // 126
    script_operation<&script_addon_operations::find_addon_by_name>("find_addon_by_name"),               // 127
    script_operation<&script_addon_operations::push_addon_index_by_path>("push_addon_index_by_path"),   // 128
    script_operation<&script_addon_operations::find_location_by_name>("find_location_by_name"),         // 129
    script_operation<&script_addon_operations::spawn_named_addon_location>(
        "spawn_named_addon_location"),                                                  // 130
    script_operation<&script_world_operations::is_tile_purchased>("is_tile_purchased"), // 131
    script_operation<&script_world_operations::get_ocean_floor>("get_ocean_floor"),     // 132
    script_operation<&script_vehicle_operations::vehicle_exists>("vehicle_exists"),     // 133
    script_operation<&script_object_operations::object_exists>("object_exists"),        // 134
    script_operation<&script_world_operations::find_ocean_path>("find_ocean_path"),     // 135
}};

namespace script_operation_detail
{
// Stands in a second opening of the namespace because it reads script_operation_order, which must
// be defined first. It compares names alone, so two groups may not share an operation name either,
// even though their members would be distinct.
constexpr bool names_unique()
{
    // Compares each pair once. Starting j at i + 1 keeps a row from being compared with itself,
    // which would always report a duplicate. With 135 rows that is 135 * 134 / 2 = 9045
    // comparisons, spent by the compiler when the assertion below is evaluated; for the last row
    // the inner loop does not run.
    for (std::size_t i = 0; i < script_operation_order.size(); ++i)
        for (std::size_t j = i + 1; j < script_operation_order.size(); ++j)
            if (script_operation_order[i].name == script_operation_order[j].name)
                return false;
    // Reached when no pair matched, which also covers a table of one row or none.
    return true;
}
} // namespace script_operation_detail
// Typically trips when a row is copied and its member changed but its string left as it was. The
// reverse slip, a new string over the old member, passes, because members are not compared.
static_assert(script_operation_detail::names_unique(), "an operation has two rows");
