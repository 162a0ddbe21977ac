/*
 * Builds one table row per item kind from two constant sources and serves it to readers. The
 * numbers come from an array indexed by kind; the placement vectors come from a small number of
 * shared sets, chosen by kind through a switch and two ranges. The first call that needs the table
 * joins both into a function-local static, and later calls use that same object. After that, only
 * the resolving function writes to it, filling in the definition pointers, which are null until
 * then. The other public functions hand out const views or string copies.
 */
#include "definitions/inventory_item_table.h"

#include "definitions/c_component_definition_library.h"

#include <array>

namespace
{

// The numbers of one row, in field order.
struct item_numbers
{
    // Plain pointers to literals let the whole row array be a compile-time constant; the vx_string
    // copies are made only when the table is built.
    const char* display_name;
    const char* name;
    // Takes the item_category_* values: 3 for the outfits, 0 for row 0 alone.
    std::uint32_t category;
    // Signed because the radio (19) holds -1. Code that reads it has to expect a negative count as
    // well as 0.
    std::int32_t max_uses;
    // In these rows it is either 0 or equal to max_uses, so one fresh item already fills a slot
    // that merges. Pistol ammo has 17 and 17; a flaregun has 1 use but limit 0 and never merges.
    std::int32_t stack_limit;
    float max_charge;
    // With a charge above 0 this may still be 0: the fire extinguisher (10) holds 9 and never
    // regains it.
    float recharge_time;
    // Independent of max_charge: the ammunition rows have 25 and the vests 1200 with no charge at
    // all. Many rows hold 0, so it can't be used as a divisor without a check.
    float drain_time;
    float pose_blend;
    // Sum of the item_flag_* bits. 12 is 4 + 8, two-handed and aimed; 6 is 2 + 4, consumed and
    // two-handed; 18 is 2 + 16, consumed and stacking by colour.
    std::uint32_t flags;
};

// clang-format off
constexpr std::array<item_numbers, inventory_item_count> item_rows{{
    {"Empty", "", 0, 0, 0, 0.0f, 0.0f, 0.0f, 1.0f, 0}, // 0
    {"Diving Equipment", "inventory_outfit_diving", 3, 0, 0, 100.0f, 150.0f, 300.0f, 1.0f, 0}, // 1
    {"Firefighting Outfit", "inventory_outfit_firefighting", 3, 0, 0, 0.0f, 0.0f, 0.0f, 1.0f, 0}, // 2
    {"Scuba Gear", "inventory_outfit_scuba", 3, 0, 0, 100.0f, 600.0f, 1200.0f, 1.0f, 0}, // 3
    {"Parachute", "inventory_outfit_parachute", 3, 1, 0, 0.0f, 0.0f, 0.0f, 1.0f, 1}, // 4
    {"Thermal Clothing", "inventory_outfit_arctic", 3, 0, 0, 0.0f, 0.0f, 0.0f, 1.0f, 0}, // 5
    {"Binoculars", "inventory_equipment_binoculars", 1, 0, 0, 0.0f, 0.0f, 0.0f, 1.0f, 0}, // 6
    {"Cable", "inventory_equipment_cable", 2, 0, 0, 0.0f, 0.0f, 0.0f, 1.0f, 0}, // 7
    {"Compass", "inventory_equipment_compass", 1, 0, 0, 0.0f, 0.0f, 0.0f, 1.0f, 0}, // 8
    {"Defibrillator", "inventory_equipment_defibrillator", 2, 4, 0, 100.0f, 30.0f, 10.0f, 0.0f, 4}, // 9
    {"Fire Extinguisher", "inventory_equipment_fire_extinguisher", 2, 0, 0, 9.0f, 0.0f, 90.0f, 0.0f, 12}, // 10
    {"First Aid Kit", "inventory_equipment_first_aid", 1, 4, 4, 0.0f, 0.0f, 0.0f, 0.0f, 6}, // 11
    {"Flare", "inventory_equipment_flare", 1, 4, 4, 0.0f, 0.0f, 0.0f, 1.0f, 2}, // 12
    {"Flaregun", "inventory_equipment_flaregun", 1, 1, 0, 0.0f, 0.0f, 0.0f, 1.0f, 0}, // 13
    {"Flaregun Ammo", "inventory_equipment_flaregun_ammo", 1, 4, 4, 0.0f, 0.0f, 0.0f, 0.0f, 6}, // 14
    {"Flashlight", "inventory_equipment_flashlight", 1, 0, 0, 100.0f, 1500.0f, 1500.0f, 1.0f, 0}, // 15
    {"Hose", "inventory_equipment_hose", 2, 0, 0, 0.0f, 0.0f, 0.0f, 1.0f, 0}, // 16
    {"Night Vision Binoculars", "inventory_equipment_night_vision_binoculars", 1, 0, 0, 100.0f, 1200.0f, 1200.0f, 1.0f, 0}, // 17
    {"Oxygen Mask", "inventory_equipment_oxygen_mask", 1, 0, 0, 100.0f, 30.0f, 30.0f, 1.0f, 0}, // 18
    {"Radio", "inventory_equipment_radio", 1, -1, 0, 100.0f, 600.0f, 3000.0f, 1.0f, 0}, // 19
    {"Radio Signal Locator", "inventory_equipment_radio_signal_locator", 2, 0, 0, 100.0f, 3000.0f, 3000.0f, 1.0f, 0}, // 20
    {"Remote Control Unit", "inventory_equipment_remote_control", 1, 0, 0, 100.0f, 3000.0f, 3000.0f, 0.0f, 4}, // 21
    {"Rope", "inventory_equipment_rope", 2, 0, 0, 0.0f, 0.0f, 0.0f, 1.0f, 0}, // 22
    {"Strobe Light", "inventory_equipment_strobe_light", 1, 0, 0, 100.0f, 3000.0f, 3000.0f, 1.0f, 1}, // 23
    {"Strobe Light (Infrared)", "inventory_equipment_strobe_light_infrared", 1, 0, 0, 100.0f, 3000.0f, 3000.0f, 1.0f, 1}, // 24
    {"Transponder", "inventory_equipment_transponder", 1, 0, 0, 100.0f, 3000.0f, 3000.0f, 1.0f, 1}, // 25
    {"Underwater Welding Torch", "inventory_equipment_underwater_welding_torch", 2, 0, 0, 250.0f, 0.0f, 90.0f, 1.0f, 0}, // 26
    {"Welding Torch", "inventory_equipment_welding_torch", 2, 0, 0, 400.0f, 0.0f, 90.0f, 1.0f, 0}, // 27
    {"Coal", "inventory_equipment_coal", 1, 0, 0, 0.0f, 0.0f, 0.0f, 0.7f, 4}, // 28
    {"Hazmat Outfit", "inventory_outfit_hazmat", 3, 0, 0, 0.0f, 0.0f, 0.0f, 1.0f, 0}, // 29
    {"Geiger Counter", "inventory_equipment_geiger_counter", 1, 0, 0, 100.0f, 600.0f, 3000.0f, 1.0f, 0}, // 30
    {"C4 Explosive", "inventory_equipment_c4", 1, 1, 0, 0.0f, 0.0f, 0.0f, 0.0f, 6}, // 31
    {"C4 Detonator", "inventory_equipment_c4_detonator", 1, 0, 0, 0.0f, 0.0f, 0.0f, 1.0f, 0}, // 32
    {"Speargun", "inventory_equipment_speargun", 2, 1, 0, 0.0f, 0.0f, 0.0f, 0.5f, 12}, // 33
    {"Speargun Ammo", "inventory_equipment_speargun_ammo", 1, 8, 8, 0.0f, 0.0f, 0.0f, 0.0f, 6}, // 34
    {"Pistol", "inventory_equipment_pistol", 1, 17, 0, 0.0f, 0.0f, 0.0f, 0.0f, 12}, // 35
    {"Pistol Ammo", "inventory_equipment_pistol_ammo", 1, 17, 17, 0.0f, 0.0f, 0.0f, 1.0f, 2}, // 36
    {"SMG", "inventory_equipment_smg", 2, 40, 0, 0.0f, 0.0f, 0.0f, 0.5f, 12}, // 37
    {"SMG Ammo", "inventory_equipment_smg_ammo", 1, 40, 40, 0.0f, 0.0f, 0.0f, 1.0f, 2}, // 38
    {"Rifle", "inventory_equipment_rifle", 2, 30, 0, 0.0f, 0.0f, 0.0f, 0.5f, 12}, // 39
    {"Rifle Ammo", "inventory_equipment_rifle_ammo", 1, 30, 30, 0.0f, 0.0f, 0.0f, 1.0f, 2}, // 40
    {"Grenade", "inventory_equipment_grenade", 1, 1, 1, 0.0f, 0.0f, 0.0f, 1.0f, 2}, // 41
    {"Machine Gun Ammo K", "", 2, 50, 50, 0.0f, 0.0f, 25.0f, 0.0f, 4}, // 42
    {"Machine Gun Ammo HE", "", 2, 50, 50, 0.0f, 0.0f, 25.0f, 0.0f, 4}, // 43
    {"Machine Gun Ammo FRAG", "", 2, 50, 50, 0.0f, 0.0f, 25.0f, 0.0f, 4}, // 44
    {"Machine Gun Ammo AP", "", 2, 50, 50, 0.0f, 0.0f, 25.0f, 0.0f, 4}, // 45
    {"Machine Gun Ammo I", "", 2, 50, 50, 0.0f, 0.0f, 25.0f, 0.0f, 4}, // 46
    {"Light Auto Ammo K", "", 2, 50, 50, 0.0f, 0.0f, 25.0f, 0.0f, 4}, // 47
    {"Light Auto Ammo HE", "", 2, 50, 50, 0.0f, 0.0f, 25.0f, 0.0f, 4}, // 48
    {"Light Auto Ammo FRAG", "", 2, 50, 50, 0.0f, 0.0f, 25.0f, 0.0f, 4}, // 49
    {"Light Auto Ammo AP", "", 2, 50, 50, 0.0f, 0.0f, 25.0f, 0.0f, 4}, // 50
    {"Light Auto Ammo I", "", 2, 50, 50, 0.0f, 0.0f, 25.0f, 0.0f, 4}, // 51
    {"Rotary Auto Ammo K", "", 2, 25, 25, 0.0f, 0.0f, 25.0f, 0.0f, 4}, // 52
    {"Rotary Auto Ammo HE", "", 2, 25, 25, 0.0f, 0.0f, 25.0f, 0.0f, 4}, // 53
    {"Rotary Auto Ammo FRAG", "", 2, 25, 25, 0.0f, 0.0f, 25.0f, 0.0f, 4}, // 54
    {"Rotary Auto Ammo AP", "", 2, 25, 25, 0.0f, 0.0f, 25.0f, 0.0f, 4}, // 55
    {"Rotary Auto Ammo I", "", 2, 25, 25, 0.0f, 0.0f, 25.0f, 0.0f, 4}, // 56
    {"Heavy Auto Ammo K", "", 2, 10, 10, 0.0f, 0.0f, 25.0f, 0.0f, 4}, // 57
    {"Heavy Auto Ammo HE", "", 2, 10, 10, 0.0f, 0.0f, 25.0f, 0.0f, 4}, // 58
    {"Heavy Auto Ammo FRAG", "", 2, 10, 10, 0.0f, 0.0f, 25.0f, 0.0f, 4}, // 59
    {"Heavy Auto Ammo AP", "", 2, 10, 10, 0.0f, 0.0f, 25.0f, 0.0f, 4}, // 60
    {"Heavy Auto Ammo I", "", 2, 10, 10, 0.0f, 0.0f, 25.0f, 0.0f, 4}, // 61
    {"Battle Shell K", "", 2, 1, 0, 0.0f, 0.0f, 25.0f, 0.0f, 4}, // 62
    {"Battle Shell HE", "", 2, 1, 0, 0.0f, 0.0f, 25.0f, 0.0f, 4}, // 63
    {"Battle Shell FRAG", "", 2, 1, 0, 0.0f, 0.0f, 25.0f, 0.0f, 4}, // 64
    {"Battle Shell AP", "", 2, 1, 0, 0.0f, 0.0f, 25.0f, 0.0f, 4}, // 65
    {"Battle Shell I", "", 2, 1, 0, 0.0f, 0.0f, 25.0f, 0.0f, 4}, // 66
    {"Artillery Shell K", "", 2, 1, 0, 0.0f, 0.0f, 25.0f, 0.0f, 4}, // 67
    {"Artillery Shell HE", "", 2, 1, 0, 0.0f, 0.0f, 25.0f, 0.0f, 4}, // 68
    {"Artillery Shell FRAG", "", 2, 1, 0, 0.0f, 0.0f, 25.0f, 0.0f, 4}, // 69
    {"Artillery Shell AP", "", 2, 1, 0, 0.0f, 0.0f, 25.0f, 0.0f, 4}, // 70
    {"Artillery Shell I", "", 2, 1, 0, 0.0f, 0.0f, 25.0f, 0.0f, 4}, // 71
    {"Glowstick", "inventory_equipment_glowstick", 1, 12, 12, 0.0f, 0.0f, 0.0f, 1.0f, 18}, // 72
    {"Dog Whistle", "inventory_equipment_dog_whistle", 1, 0, 0, 0.0f, 0.0f, 0.0f, 1.0f, 0}, // 73
    {"Plate Vest", "inventory_outfit_wep_plate_vest", 3, 0, 0, 0.0f, 0.0f, 1200.0f, 1.0f, 0}, // 74
    {"Chest Rig", "inventory_outfit_wep_chest_rig", 3, 0, 0, 0.0f, 0.0f, 1200.0f, 1.0f, 0}, // 75
    {"Bomb Disposal", "inventory_outfit_wep_bomb_disposal", 3, 0, 0, 0.0f, 0.0f, 1200.0f, 1.0f, 0}, // 76
    {"Armor Vest", "inventory_outfit_wep_armor_vest", 3, 0, 0, 0.0f, 0.0f, 1200.0f, 1.0f, 0}, // 77
    {"Tactical Vest", "inventory_outfit_wep_tactical_vest", 3, 0, 0, 0.0f, 0.0f, 1200.0f, 1.0f, 0}, // 78
}};
// clang-format on

// The nine placement vectors of a row.
struct item_placement
{
    // The sets below are filled by position, and all nine fields have the same type. Swapping two
    // fields here, or two vectors in a set, still compiles and silently moves the item, so keep
    // both orders in step.
    vx_vec3 hold_offset;
    vx_vec3 hand_rotation;
    vx_vec3 model_rotation;
    vx_vec3 model_offset;
    // Equal to model_offset in all sets but those of the flaregun and the pistol. When moving a
    // model in one of the other sets, change both vectors together.
    vx_vec3 model_offset_alt;
    vx_vec3 arm_offset;
    vx_vec3 second_hand_rotation;
    vx_vec3 attach_offset;
    // Half-turns, unlike the rotations above: 0.5 here is a quarter turn, which model_rotation
    // writes as about 1.5708.
    vx_vec3 attach_rotation;
};

// Stands for a vector with no offset or rotation, and keeps the positional lists below readable.
constexpr vx_vec3 zero{0.0f, 0.0f, 0.0f};

// Empty hands; also every outfit, the cable, the hose, the rope and the rows without a set of
// their own.
constexpr item_placement placement_default{
    {0.0f, 0.05f, 0.3f}, zero, zero, zero, zero, zero, zero, zero, zero};
// Shared by kinds 6 and 17, so a change moves the ordinary and the night vision binoculars alike.
constexpr item_placement placement_binoculars{{0.0f, 0.05f, 0.3f},
                                              {0.0f, -0.4f, 0.0f},
                                              zero,
                                              {0.01f, -0.002f, 0.0f},
                                              {0.01f, -0.002f, 0.0f},
                                              zero,
                                              zero,
                                              {0.0f, 0.0f, -0.02f},
                                              {-0.5f, 0.5f, 0.0f}};
constexpr item_placement placement_fire_extinguisher{{0.15f, 0.05f, 0.3f},
                                                     {0.0f, -0.3f, 0.0f},
                                                     {0.0f, -0.1f, 0.0f},
                                                     {0.012f, -0.11f, 0.012f},
                                                     {0.012f, -0.11f, 0.012f},
                                                     {-0.23f, -0.01f, 0.0f},
                                                     zero,
                                                     zero,
                                                     zero};
// The two model offsets differ on purpose of the data: x is 0.01 in the first and 0.025 in the
// second, z is -0.015 and -0.01.
constexpr item_placement placement_flaregun{{0.0f, 0.05f, 0.3f},
                                            {0.0f, -0.25f, 0.0f},
                                            {0.2f, 0.2f, 0.0f},
                                            {0.01f, 0.0f, -0.015f},
                                            {0.025f, 0.0f, -0.01f},
                                            zero,
                                            zero,
                                            {0.0f, 0.0f, -0.02f},
                                            {0.5f, 0.4f, 0.0f}};
constexpr item_placement placement_c4{{0.14f, 0.05f, 0.3f},
                                      {0.0f, -0.3f, 0.0f},
                                      {1.2f, 0.0f, -1.5707f},
                                      {-0.04f, -0.13f, -0.008f},
                                      {-0.04f, -0.13f, -0.008f},
                                      {-0.27f, 0.0f, 0.0f},
                                      zero,
                                      {0.0f, -0.06f, -0.03f},
                                      {0.4f, 0.0f, 0.0f}};
// Used by kind 33 only. The SMG (37) and the rifle (39) have the same pose blend and flags, yet
// take the default set.
constexpr item_placement placement_speargun{{0.1f, 0.0f, 0.2f},
                                            {-0.5f, -0.15f, -0.04f},
                                            {0.6f, 0.1f, 0.1f},
                                            {-0.36f, -0.01f, -0.05f},
                                            {-0.36f, -0.01f, -0.05f},
                                            {-0.06f, 0.02f, 0.25f},
                                            {1.7f, 0.0f, -0.8f},
                                            zero,
                                            zero};
constexpr item_placement placement_pistol{
    {0.08f, 0.1f, 0.3f}, {-0.8f, 0.0f, 0.0f},     {-0.1f, 0.0f, 0.0f}, {0.02f, 0.005f, 0.005f},
    {0.03f, 0.0f, 0.0f}, {-0.06f, -0.03f, 0.01f}, {0.6f, 0.0f, 0.0f},  zero,
    {0.0f, 0.5f, 0.5f}};
// Ammunition boxes of the machine gun and the autocannons.
constexpr item_placement placement_ammo_box{{0.14f, 0.05f, 0.3f},
                                            zero,
                                            {-1.5707964f, 0.0f, 0.0f},
                                            {0.04f, -0.14f, 0.06f},
                                            {0.04f, -0.14f, 0.06f},
                                            {-0.28f, 0.0f, 0.0f},
                                            zero,
                                            zero,
                                            zero};
// Shells of the battle cannon and the artillery.
constexpr item_placement placement_shell{{0.16f, 0.01f, 0.3f},
                                         {-1.0f, 0.0f, 0.0f},
                                         {-1.5707964f, 0.0f, 0.0f},
                                         {-0.05f, -0.08f, -0.2f},
                                         {-0.05f, -0.08f, -0.2f},
                                         {-0.32f, 0.0f, 0.0f},
                                         {1.5f, 0.0f, 0.0f},
                                         zero,
                                         zero};
// Holds the item at the same offset as the default set; what differs is the model's turn and
// offset and the attach rotation, a quarter turn back on y and one forward on z.
constexpr item_placement placement_glowstick{{0.0f, 0.05f, 0.3f},
                                             zero,
                                             {0.0f, 0.2f, 0.0f},
                                             {0.02f, -0.006f, 0.0f},
                                             {0.02f, -0.006f, 0.0f},
                                             zero,
                                             zero,
                                             zero,
                                             {0.0f, -0.5f, 0.5f}};

// Picks the placement set by literal kind numbers, single kinds first and then the two ammunition
// ranges. The numbers are row indices of item_rows, so inserting or moving a row means updating
// them here too. The result refers to a namespace-scope constant and stays valid after the call. A
// kind outside the table would get the default set, as there is no range check.
constexpr const item_placement& placement_of(std::int32_t kind)
{
    switch (kind)
    {
    case 6:
    case 17:
        return placement_binoculars;
    case 10:
        return placement_fire_extinguisher;
    case 13:
        return placement_flaregun;
    case 31:
        return placement_c4;
    case 33:
        return placement_speargun;
    case 35:
        return placement_pistol;
    case 72:
        return placement_glowstick;
    default:
        // Leaves the switch, not the function: kind 50, for example, matches no case and is then
        // caught by the first range below.
        break;
    }
    // Twenty rows, both ends included: four weapon families of five ammunition types each, from 42
    // to 46 for the machine gun up to 57 to 61 for the heavy autocannon.
    if (kind >= 42 && kind <= 61)
    {
        return placement_ammo_box;
    }
    // Ten rows: battle shells 62 to 66 and artillery shells 67 to 71.
    if (kind >= 62 && kind <= 71)
    {
        return placement_shell;
    }
    return placement_default;
}

using item_table = std::array<inventory_item_info, inventory_item_count>;

// Writes the rows in kind order; hint empty, definition null.
item_table inventory_item_table_init()
{
    // The member initialisers supply what the loop doesn't assign: definition starts as null, and
    // hint as a default string.
    item_table table;
    // The counter is a signed kind, as in the rest of the interface, hence the casts where it
    // indexes an array. The bound is the shared row count, so both arrays are covered exactly.
    for (std::int32_t kind = 0; kind < inventory_item_count; ++kind)
    {
        const item_numbers& numbers = item_rows[static_cast<std::size_t>(kind)];
        const item_placement& placement = placement_of(kind);
        inventory_item_info& row = table[static_cast<std::size_t>(kind)];
        row.display_name = numbers.display_name;
        row.name = numbers.name;
        row.category = numbers.category;
        row.max_uses = numbers.max_uses;
        row.stack_limit = numbers.stack_limit;
        row.max_charge = numbers.max_charge;
        row.recharge_time = numbers.recharge_time;
        row.drain_time = numbers.drain_time;
        row.pose_blend = numbers.pose_blend;
        // Each row gets its own copy of the vectors, so readers find everything in one record and
        // needn't know that kinds share a set.
        row.hold_offset = placement.hold_offset;
        row.hand_rotation = placement.hand_rotation;
        row.model_rotation = placement.model_rotation;
        row.model_offset = placement.model_offset;
        row.model_offset_alt = placement.model_offset_alt;
        row.arm_offset = placement.arm_offset;
        row.second_hand_rotation = placement.second_hand_rotation;
        row.attach_offset = placement.attach_offset;
        row.attach_rotation = placement.attach_rotation;
        row.flags = numbers.flags;
    }
    return table;
}

// The only way to the mutable table. Being a function-local static, it is built once, even if
// several threads make the first call together, and it is ready for callers that run during static
// initialisation.
item_table& table_instance()
{
    static item_table table = inventory_item_table_init();
    return table;
}

} // namespace

// The span views the static array itself, so a span taken before the definitions are resolved
// shows the new pointers afterwards.
std::span<const inventory_item_info, inventory_item_count> inventory_item_table()
{
    return table_instance();
}

// The reference points either into the static table or to the static blank row, so callers may
// keep it and never need a null check.
const inventory_item_info& inventory_item_get_definition(std::int32_t kind)
{
    static const inventory_item_info blank;
    // Must come before the cast: -1 would turn into a huge index. Kinds -1 and 79 both end here,
    // while 78 is the last to reach the table.
    if (!inventory_item_is_valid(kind))
    {
        return blank;
    }
    return table_instance()[static_cast<std::size_t>(kind)];
}

// Kind 0 gives "Empty", but a kind outside the table gives the blank row's default string, so the
// two can be told apart.
vx_string inventory_item_get_name(std::int32_t kind)
{
    return inventory_item_get_definition(kind).display_name;
}

// Building the table never sets hint, so a valid kind returns the same default string as an
// invalid one.
vx_string inventory_item_get_description(std::int32_t kind)
{
    return inventory_item_get_definition(kind).hint;
}

// Call it again whenever the library's definitions are replaced: rows keep bare pointers and don't
// own what they point to. It builds the table first if nothing has used it yet.
void inventory_item_table_resolve_definitions(const c_component_definition_library& library)
{
    for (inventory_item_info& row : table_instance())
    {
        // Rows with an empty key skip the lookup: row 0 and rows 42 to 71, 31 in all. Assigning
        // null, rather than leaving the field alone, clears any pointer from an earlier call.
        row.definition = row.name.is_empty() ? nullptr : library.find_by_name(row.name);
    }
}
