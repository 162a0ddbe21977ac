/*
 * Answers what a movable object of a given type looks like, measures, weighs and how well it
 * floats, from one constant table indexed by the type number. Mesh, mass, size and buoyancy
 * lookups go through the same row function, which swaps in a plain crate row for a number outside
 * the table, so callers need no range check of their own. The loot and equipment tests work on the
 * type number alone and read no row. A separate list gives the order in which types are offered
 * for choice. Nothing here changes at run time, so calls may come in any order.
 */
#include "world/objects/movable_object_types.h"

#include <cstdio>

namespace
{

// clang-format off
constexpr std::array<movable_object_type_row, movable_object_type_count> type_rows{{
    {"Crate", "crate", {0.95f, 0.95f, 0.95f}, 40.0f, 1.0f}, // 0
    {"Collectable", "collectable", {1.0f, 1.0f, 1.0f}, 400.0f, 1.0f}, // 1
    {"Ball", "basketball", {0.55f, 0.55f, 0.55f}, 2.0f, 1.0f}, // 2
    {"TV", "tv", {1.25f, 1.0f, 0.8f}, 60.0f, 1.0f}, // 3
    {"Chair", "chair_01", {0.5f, 1.0f, 0.5f}, 30.0f, 1.0f}, // 4
    {"Food Trolley", "trolley_food", {0.45f, 0.85f, 0.85f}, 40.0f, 1.0f}, // 5
    {"Med Trolley", "trolley_medical", {0.75f, 0.8f, 0.45f}, 40.0f, 1.0f}, // 6
    {"Office Chair", "prop_chair_office", {1.1f, 1.45f, 1.0f}, 60.0f, 1.0f}, // 7
    {"Book", "prop_book", {0.4f, 0.25f, 0.35f}, 2.0f, 1.0f}, // 8
    {"Bottle", "prop_bottle", {0.4f, 0.25f, 0.25f}, 2.0f, 1.0f}, // 9
    {"Frying Pan", "prop_fryingpan", {0.8f, 0.25f, 0.6f}, 6.0f, 1.0f}, // 10
    {"Mug", "prop_mug", {0.25f, 0.25f, 0.25f}, 2.0f, 1.0f}, // 11
    {"Saucepan", "prop_saucepan", {0.3f, 0.25f, 0.3f}, 10.0f, 1.0f}, // 12
    {"Office Stool", "prop_stool_office", {0.7f, 0.6f, 0.6f}, 40.0f, 1.0f}, // 13
    {"Telescope", "prop_telescope", {0.35f, 0.25f, 0.25f}, 5.0f, 1.0f}, // 14
    {"Log", "prop_wood", {0.4f, 0.25f, 0.25f}, 5.0f, 1.0f}, // 15
    {"Bin", "prop_bin", {0.4f, 0.5f, 0.4f}, 20.0f, 1.0f}, // 16
    {"Book 2", "prop_book_02", {0.3f, 0.25f, 0.4f}, 2.0f, 1.0f}, // 17
    {"Loot (crate floating)", "collectable", {1.0f, 1.0f, 1.0f}, 400.0f, 1.0f}, // 18
    {"Blue Barrel", "prop_barrel_blue", {0.75f, 1.0f, 0.8f}, 80.0f, 1.0f}, // 19
    {"Buoyancy Ring", "prop_buoyancy_ring", {1.0f, 1.0f, 0.3f}, 20.0f, 1.0f}, // 20
    {"Container", "prop_container", {1.4f, 1.3f, 1.5f}, 100.0f, 1.0f}, // 21
    {"Gas Canister", "prop_gas_cannisters", {0.75f, 1.35f, 1.15f}, 100.0f, 1.0f}, // 22
    {"Pallet", "prop_pallet", {1.6f, 0.3f, 1.6f}, 50.0f, 1.0f}, // 23
    {"Storage Bin", "prop_storage_bin", {0.8f, 0.8f, 1.5f}, 300.0f, 1.0f}, // 24
    {"Extinguisher", "prop_extinguisher", {0.35f, 0.85f, 0.25f}, 35.0f, 1.0f}, // 25
    {"Tool Trolley", "prop_trolley_tools", {2.25f, 1.05f, 1.2f}, 175.0f, 1.0f}, // 26
    {"Cafetiere", "prop_cafetiere", {0.25f, 0.3f, 0.25f}, 2.0f, 1.0f}, // 27
    {"Tools Drawer", "prop_drawers_tools", {0.7f, 1.1f, 0.85f}, 125.0f, 1.0f}, // 28
    {"Glass", "prop_glass", {0.25f, 0.25f, 0.25f}, 2.0f, 1.0f}, // 29
    {"Microwave", "prop_microwave", {0.75f, 0.5f, 0.85f}, 50.0f, 1.0f}, // 30
    {"Plate", "prop_plate", {0.4f, 0.25f, 0.45f}, 3.0f, 1.0f}, // 31
    {"Closed Box", "prop_box_closed", {0.85f, 0.45f, 0.55f}, 20.0f, 1.0f}, // 32
    {"Open Box", "prop_box_open", {1.0f, 0.65f, 0.75f}, 15.0f, 1.0f}, // 33
    {"Desk Lamp", "prop_desk_lamp", {0.3f, 0.7f, 0.45f}, 5.0f, 1.0f}, // 34
    {"Eraser Board", "prop_eraser_board", {0.25f, 0.25f, 0.25f}, 3.0f, 1.0f}, // 35
    {"Folder", "prop_folder", {0.35f, 0.25f, 0.5f}, 3.0f, 1.0f}, // 36
    {"Funnel", "prop_funnel", {0.25f, 0.25f, 0.25f}, 3.0f, 1.0f}, // 37
    {"Lamp", "prop_lamp", {0.35f, 0.65f, 0.4f}, 10.0f, 1.0f}, // 38
    {"Microscope", "prop_microscope", {0.35f, 0.6f, 0.3f}, 10.0f, 1.0f}, // 39
    {"Notebook", "prop_notebook", {0.35f, 0.25f, 0.4f}, 3.0f, 1.0f}, // 40
    {"Marker Pen", "prop_pen_marker", {0.3f, 0.25f, 0.25f}, 3.0f, 1.0f}, // 41
    {"Pencil", "prop_pencil", {0.25f, 0.25f, 0.25f}, 3.0f, 1.0f}, // 42
    {"Scales", "prop_scales", {0.3f, 0.35f, 0.25f}, 30.0f, 1.0f}, // 43
    {"Science Beaker", "prop_science_beaker", {0.25f, 0.25f, 0.25f}, 3.0f, 1.0f}, // 44
    {"Science Cylinder", "prop_science_cylinder", {0.25f, 0.45f, 0.25f}, 3.0f, 1.0f}, // 45
    {"Science Flask", "prop_science_flask", {0.25f, 0.3f, 0.25f}, 3.0f, 1.0f}, // 46
    {"Tub 1", "prop_tub_01", {0.25f, 0.35f, 0.25f}, 15.0f, 1.0f}, // 47
    {"Tub 2", "prop_tub_02", {0.25f, 0.25f, 0.25f}, 10.0f, 1.0f}, // 48
    {"Filestack", "prop_filestack", {0.45f, 0.4f, 0.4f}, 10.0f, 1.0f}, // 49
    {"Toxic Barrel", "prop_toxic_barrel", {0.75f, 1.0f, 0.65f}, 100.0f, 1.0f}, // 50
    {nullptr, "prop_flare", {0.3f, 0.25f, 0.25f}, 5.0f, 1.0f}, // 51
    {nullptr, "prop_small_flare", {0.3f, 0.3f, 0.4f}, 10.0f, 1.0f}, // 52
    {nullptr, "prop_big_flare", {0.3f, 0.3f, 0.4f}, 25.0f, 1.0f}, // 53
    {nullptr, "crate", {0.95f, 0.95f, 0.95f}, 40.0f, 1.0f}, // 54
    {"Loot (chest sinking)", "collectable_chest", {1.0f, 1.0f, 1.0f}, 400.0f, 0.1f}, // 55
    {"Light auto cartridge", "component_cart_s", {0.25f, 0.3f, 0.25f}, 1.0f, 1.0f}, // 56
    {"Rotary cartridge", "component_cart_v", {0.25f, 0.4f, 0.25f}, 2.0f, 1.0f}, // 57
    {"Heavy cartridge", "component_cart_m", {0.25f, 0.65f, 0.25f}, 3.0f, 1.0f}, // 58
    {"Battle cartridge", "component_cart_l", {0.25f, 0.7f, 0.25f}, 5.0f, 1.0f}, // 59
    {"Artillery cartridge", "component_cart_l", {0.25f, 0.7f, 0.25f}, 7.5f, 1.0f}, // 60
    {"Siege cartridge", "component_cart_l", {0.25f, 0.7f, 0.25f}, 40.0f, 1.0f}, // 61
    {"Light auto cartridge casing", "component_cart_s_spent", {0.25f, 0.25f, 0.25f}, 0.2f, 1.0f}, // 62
    {"Rotary auto cartridge casing", "component_cart_v_spent", {0.25f, 0.35f, 0.25f}, 0.4f, 1.0f}, // 63
    {"Heavy auto cartridge casing", "component_cart_m_spent", {0.25f, 0.55f, 0.25f}, 0.6f, 1.0f}, // 64
    {"Battle cartridge casing", "component_cart_l_spent", {0.25f, 0.45f, 0.25f}, 1.0f, 1.0f}, // 65
    {"Artillery cartridge casing", "component_cart_l_spent", {0.25f, 0.45f, 0.25f}, 1.5f, 1.0f}, // 66
    {"Siege cartridge casing", "component_cart_l_spent", {0.25f, 0.45f, 0.25f}, 4.0f, 1.0f}, // 67
    {"Diving Equipment", "dynamic_outfit_diving", {0.35f, 0.25f, 0.35f}, 75.0f, 1.0f}, // 68
    {"Firefighting Outfit", "dynamic_outfit_firefighter", {0.35f, 0.25f, 0.35f}, 75.0f, 1.0f}, // 69
    {"Scuba Gear", "dynamic_outfit_scuba", {0.4f, 0.25f, 0.35f}, 75.0f, 1.0f}, // 70
    {"Parachute", "dynamic_outfit_parachute", {0.45f, 0.25f, 0.55f}, 75.0f, 1.0f}, // 71
    {"Thermal Clothing", "dynamic_outfit_arctic", {0.35f, 0.25f, 0.35f}, 75.0f, 1.0f}, // 72
    {"Binoculars", "equipment_binoculars", {0.25f, 0.25f, 0.25f}, 25.0f, 1.0f}, // 73
    {"Cable", "equipment_cable", {0.25f, 0.55f, 0.25f}, 50.0f, 1.0f}, // 74
    {"Compass", "equipment_compass", {0.25f, 0.25f, 0.25f}, 25.0f, 1.0f}, // 75
    {"Defibrillator", "equipment_defibrillator", {0.25f, 0.35f, 0.25f}, 50.0f, 1.0f}, // 76
    {"Fire Extinguisher", "equipment_fire_extinguisher", {0.25f, 0.65f, 0.25f}, 75.0f, 1.0f}, // 77
    {"First Aid Kit", "equipment_first_aid", {0.25f, 0.25f, 0.25f}, 25.0f, 1.0f}, // 78
    {"Flare", "equipment_flare", {0.25f, 0.25f, 0.25f}, 25.0f, 1.0f}, // 79
    {"Flaregun", "equipment_flaregun", {0.25f, 0.25f, 0.25f}, 25.0f, 1.0f}, // 80
    {"Flashlight", "equipment_flashlight", {0.25f, 0.25f, 0.25f}, 25.0f, 1.0f}, // 81
    {"Flaregun Ammo", "equipment_flaregun_ammo", {0.25f, 0.25f, 0.25f}, 25.0f, 1.0f}, // 82
    {"Hose", "equipment_hose", {0.25f, 0.55f, 0.25f}, 50.0f, 1.0f}, // 83
    {"Night Vision Binoculars", "equipment_night_vision_binoculars", {0.25f, 0.25f, 0.25f}, 25.0f, 1.0f}, // 84
    {"Oxygen Mask", "equipment_oxygen_mask", {0.25f, 0.25f, 0.25f}, 25.0f, 1.0f}, // 85
    {"Radio", "equipment_radio", {0.25f, 0.25f, 0.25f}, 25.0f, 1.0f}, // 86
    {"Radio Signal Locator", "equipment_radio_signal_locator", {0.35f, 0.6f, 0.25f}, 50.0f, 1.0f}, // 87
    {"Remote Control Unit", "equipment_remote_control", {0.25f, 0.25f, 0.25f}, 25.0f, 1.0f}, // 88
    {"Rope", "equipment_rope", {0.25f, 0.55f, 0.25f}, 50.0f, 1.0f}, // 89
    {"Strobe Light", "equipment_strobe_light", {0.25f, 0.25f, 0.25f}, 25.0f, 1.0f}, // 90
    {"Strobe Light (Infrared)", "equipment_strobe_light", {0.25f, 0.25f, 0.25f}, 25.0f, 1.0f}, // 91
    {"Transponder", "equipment_transponder", {0.25f, 0.25f, 0.25f}, 25.0f, 1.0f}, // 92
    {"Underwater Welding Torch", "equipment_underwater_welding_torch", {0.25f, 0.25f, 0.25f}, 50.0f, 1.0f}, // 93
    {"Welding Torch", "equipment_welding_torch", {0.25f, 0.55f, 0.25f}, 50.0f, 1.0f}, // 94
    {"Coal", "component_steam_coal", {0.25f, 0.25f, 0.25f}, 25.0f, 1.0f}, // 95
    {"Hazmat Outfit", "dynamic_outfit_hazmat", {0.35f, 0.25f, 0.35f}, 75.0f, 1.0f}, // 96
    {"Radiation Detector", "equipment_geiger_counter", {0.25f, 0.25f, 0.25f}, 25.0f, 1.0f}, // 97
    {nullptr, "component_steam_coal", {0.25f, 0.25f, 0.25f}, 25.0f, 0.1f}, // 98
    {"C4", "equipment_c4", {0.25f, 0.25f, 0.25f}, 25.0f, 1.0f}, // 99
    {"C4 Detonator", "equipment_c4_detonator", {0.25f, 0.25f, 0.25f}, 25.0f, 1.0f}, // 100
    {"Speargun", "equipment_speargun", {0.25f, 0.75f, 0.25f}, 50.0f, 1.0f}, // 101
    {"Speargun (Unloaded)", "equipment_speargun_unloaded", {0.25f, 0.6f, 0.25f}, 50.0f, 1.0f}, // 102
    {"Speargun Ammo", "equipment_speargun_ammo", {0.25f, 0.25f, 0.25f}, 25.0f, 1.0f}, // 103
    {"Pistol", "equipment_pistol", {0.25f, 0.25f, 0.25f}, 25.0f, 1.0f}, // 104
    {"Pistol Ammo", "equipment_pistol_ammo", {0.25f, 0.25f, 0.25f}, 25.0f, 1.0f}, // 105
    {"SMG", "equipment_smg", {0.25f, 0.75f, 0.35f}, 25.0f, 1.0f}, // 106
    {"SMG Ammo", "equipment_smg_ammo", {0.25f, 0.25f, 0.25f}, 25.0f, 1.0f}, // 107
    {"Rifle", "equipment_rifle", {0.25f, 1.0f, 0.35f}, 25.0f, 1.0f}, // 108
    {"Rifle Ammo", "equipment_rifle_ammo", {0.25f, 0.25f, 0.25f}, 25.0f, 1.0f}, // 109
    {"Grenade", "equipment_grenade", {0.25f, 0.25f, 0.25f}, 25.0f, 1.0f}, // 110
    {"Machine Gun Ammo Box K", "equipment_shell_xs", {0.25f, 0.25f, 0.25f}, 50.0f, 1.0f}, // 111
    {"Machine Gun Ammo Box HE", "equipment_shell_xs", {0.25f, 0.25f, 0.25f}, 50.0f, 1.0f}, // 112
    {"Machine Gun Ammo Box HE-FRAG", "equipment_shell_xs", {0.25f, 0.25f, 0.25f}, 50.0f, 1.0f}, // 113
    {"Machine Gun Ammo Box AP", "equipment_shell_xs", {0.25f, 0.25f, 0.25f}, 50.0f, 1.0f}, // 114
    {"Machine Gun Ammo Box I", "equipment_shell_xs", {0.25f, 0.25f, 0.25f}, 50.0f, 1.0f}, // 115
    {"Light Auto Ammo Box K", "equipment_shell_s", {0.25f, 0.4f, 0.25f}, 100.0f, 1.0f}, // 116
    {"Light Auto Ammo Box HE", "equipment_shell_s", {0.25f, 0.4f, 0.25f}, 100.0f, 1.0f}, // 117
    {"Light Auto Ammo Box HE-FRAG", "equipment_shell_s", {0.25f, 0.4f, 0.25f}, 100.0f, 1.0f}, // 118
    {"Light Auto Ammo Box AP", "equipment_shell_s", {0.25f, 0.4f, 0.25f}, 100.0f, 1.0f}, // 119
    {"Light Auto Ammo Box I", "equipment_shell_s", {0.25f, 0.4f, 0.25f}, 100.0f, 1.0f}, // 120
    {"Rotary Auto Ammo Box K", "equipment_shell_v", {0.25f, 0.4f, 0.25f}, 150.0f, 1.0f}, // 121
    {"Rotary Auto Ammo Box HE", "equipment_shell_v", {0.25f, 0.4f, 0.25f}, 150.0f, 1.0f}, // 122
    {"Rotary Auto Ammo Box HE-FRAG", "equipment_shell_v", {0.25f, 0.4f, 0.25f}, 150.0f, 1.0f}, // 123
    {"Rotary Auto Ammo Box AP", "equipment_shell_v", {0.25f, 0.4f, 0.25f}, 150.0f, 1.0f}, // 124
    {"Rotary Auto Ammo Box I", "equipment_shell_v", {0.25f, 0.4f, 0.25f}, 150.0f, 1.0f}, // 125
    {"Heavy Auto Ammo Box K", "equipment_shell_m", {0.25f, 0.4f, 0.25f}, 150.0f, 1.0f}, // 126
    {"Heavy Auto Ammo Box HE", "equipment_shell_m", {0.25f, 0.4f, 0.25f}, 150.0f, 1.0f}, // 127
    {"Heavy Auto Ammo Box HE-FRAG", "equipment_shell_m", {0.25f, 0.4f, 0.25f}, 150.0f, 1.0f}, // 128
    {"Heavy Auto Ammo Box AP", "equipment_shell_m", {0.25f, 0.4f, 0.25f}, 150.0f, 1.0f}, // 129
    {"Heavy Auto Ammo Box I", "equipment_shell_m", {0.25f, 0.4f, 0.25f}, 150.0f, 1.0f}, // 130
    {"Battle Shell K", "equipment_shell_l", {0.25f, 0.75f, 0.25f}, 150.0f, 1.0f}, // 131
    {"Battle Shell HE", "equipment_shell_l", {0.25f, 0.75f, 0.25f}, 150.0f, 1.0f}, // 132
    {"Battle Shell HE-FRAG", "equipment_shell_l", {0.25f, 0.75f, 0.25f}, 150.0f, 1.0f}, // 133
    {"Battle Shell AP", "equipment_shell_l", {0.25f, 0.75f, 0.25f}, 150.0f, 1.0f}, // 134
    {"Battle Shell I", "equipment_shell_l", {0.25f, 0.75f, 0.25f}, 150.0f, 1.0f}, // 135
    {"Artillery Shell K", "equipment_shell_xl", {0.25f, 1.0f, 0.25f}, 250.0f, 1.0f}, // 136
    {"Artillery Shell HE", "equipment_shell_xl", {0.25f, 1.0f, 0.25f}, 250.0f, 1.0f}, // 137
    {"Artillery Shell HE-FRAG", "equipment_shell_xl", {0.25f, 1.0f, 0.25f}, 250.0f, 1.0f}, // 138
    {"Artillery Shell AP", "equipment_shell_xl", {0.25f, 1.0f, 0.25f}, 250.0f, 1.0f}, // 139
    {"Artillery Shell I", "equipment_shell_xl", {0.25f, 1.0f, 0.25f}, 250.0f, 1.0f}, // 140
    {"Glowstick", "equipment_glowstick", {0.25f, 0.25f, 0.25f}, 25.0f, 1.0f}, // 141
    {"Dog Whistle", "equipment_whistle", {0.25f, 0.25f, 0.25f}, 25.0f, 1.0f}, // 142
    {"Machine gun cartridge", "component_cart_xs", {0.25f, 0.25f, 0.25f}, 1.0f, 1.0f}, // 143
    {"Machine gun cartridge casing", "component_cart_xs_spent", {0.25f, 0.25f, 0.25f}, 1.0f, 1.0f}, // 144
    {nullptr, "volcano_rock_a", {25.0f, 25.0f, 25.0f}, 1000.0f, 1.0f}, // 145
    {nullptr, "equipment_glowstick", {0.3f, 0.25f, 0.25f}, 5.0f, 0.55f}, // 146
    {"bomb disposal", "dynamic_outfit_bomb_disposal", {0.45f, 0.25f, 0.55f}, 75.0f, 1.0f}, // 147
    {"chest rig", "dynamic_outfit_chest_rig", {0.45f, 0.25f, 0.55f}, 75.0f, 1.0f}, // 148
    {"tactical vest", "dynamic_outfit_tactical_vest", {0.45f, 0.25f, 0.55f}, 75.0f, 1.0f}, // 149
    {"plate vest", "dynamic_outfit_plate_vest", {0.45f, 0.25f, 0.55f}, 75.0f, 1.0f}, // 150
    {"armor vest", "dynamic_outfit_armour_vest", {0.45f, 0.25f, 0.55f}, 75.0f, 1.0f}, // 151
    {nullptr, "equipment_iron_ore", {0.25f, 0.25f, 0.25f}, 25.0f, 0.1f}, // 152
    {nullptr, "equipment_aluminum_ore", {0.25f, 0.25f, 0.25f}, 25.0f, 0.1f}, // 153
    {nullptr, "equipment_gold_ore", {0.25f, 0.25f, 0.25f}, 25.0f, 0.1f}, // 154
    {nullptr, "equipment_gold_rich_dirt", {0.25f, 0.25f, 0.25f}, 25.0f, 0.1f}, // 155
    {nullptr, "equipment_uranium_ore", {0.25f, 0.25f, 0.25f}, 25.0f, 0.1f}, // 156
    {nullptr, "equipment_iron_ingot", {0.25f, 0.25f, 0.25f}, 25.0f, 0.1f}, // 157
    {nullptr, "equipment_steel_ingot", {0.25f, 0.25f, 0.25f}, 25.0f, 0.1f}, // 158
    {nullptr, "equipment_aluminium_ingot", {0.25f, 0.25f, 0.25f}, 25.0f, 0.1f}, // 159
    {nullptr, "equipment_impure_gold_ingot", {0.25f, 0.25f, 0.25f}, 25.0f, 0.1f}, // 160
    {nullptr, "equipment_gold_ingot", {0.25f, 0.25f, 0.25f}, 25.0f, 0.1f}, // 161
    {nullptr, "equipment_uranium_ingot", {0.25f, 0.25f, 0.25f}, 25.0f, 0.1f}, // 162
    {"drill rod", "oil_drill_rod", {0.25f, 0.25f, 10.0f}, 100.0f, 0.0f}, // 163
}};
// clang-format on

constexpr movable_object_type_row outside_row{nullptr, "crate", {0.95f, 0.95f, 0.95f}, 40.0f, 1.0f};

// Types in the order they are offered, which is not numeric: type 26 follows 6, 17 follows 8, 55
// follows 18, and the cartridges 143 and 144 stand before 56 and 62. The 18 types left out (51 to
// 54, 98, 145, 146 and 152 to 162) are exactly the rows whose name is null, so each type listed
// here has a name to show. A new named row needs an entry here and a higher
// movable_type_option_count; a count raised without an entry would fill the tail with 0, offering
// type 0 again.
constexpr std::array<std::int32_t, movable_type_option_count> option_order{
    {0,   1,   2,   3,   4,   5,   6,   26,  7,   8,   17,  9,   10,  11,  12,  13,  14,  15,  16,  18,  55,
     19,  20,  21,  22,  23,  24,  25,  27,  28,  29,  30,  31,  32,  33,  34,  35,  36,  37,  38,  39,  40,
     41,  42,  43,  44,  45,  46,  47,  48,  49,  50,  143, 56,  57,  58,  59,  60,  61,  144, 62,  63,  64,
     65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,  80,  81,  82,  83,  84,  85,
     86,  87,  88,  89,  90,  91,  92,  93,  94,  95,  96,  97,  141, 142, 99,  100, 101, 102, 103, 104, 105,
     106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126,
     127, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 147, 148, 149, 150, 151, 163}};

} // namespace

// Tells whether a type has a row of its own. Types are plain signed numbers that may come from
// anywhere, so both ends are tested: -1 and movable_object_type_count are refused, 0 and the last
// row are accepted.
bool movable_type_in_table(std::int32_t type)
{
    // The lower bound has to hold before the value is cast to an unsigned index, where -1 would
    // turn into a huge number.
    return type >= 0 && type < movable_object_type_count;
}

// Gives the type's row by value, so changing the result does not touch the table; its strings are
// literals and stay valid for the whole run. The row's place in the table is its type number, so a
// row inserted in the middle would shift the meaning of each type after it. The name may be null,
// both for some types in the table and for the crate row given to unknown types, so test it before
// printing. The mesh stem is set in each row.
movable_object_type_row movable_type_row(std::int32_t type)
{
    // Type 19 gives the blue barrel row with mass 80; type 500 or -3 gives the crate row with mass
    // 40 and buoyancy 1.
    return movable_type_in_table(type) ? type_rows[static_cast<std::size_t>(type)] : outside_row;
}

// Builds the mesh path from the row's stem into the caller's buffer. Type 23 gives
// "meshes/prop_pallet.mesh", and a type outside the table gives "meshes/crate.mesh". The longest
// stem in the table, that of type 93, makes a path of 46 characters, so a buffer needs 47 bytes
// with the terminator to hold every path; a longer stem added to the table raises that number.
void movable_type_mesh_path(std::int32_t type, std::uint32_t seasonal_flags, char* out, std::size_t capacity)
{
    const char* stem = movable_type_row(type).mesh_stem;
    // The Christmas flag replaces the stem of the loot types only, and the path alone: size, mass
    // and buoyancy still come from the type's own row. Other seasonal flags change nothing here.
    if (is_loot_type(type) && (seasonal_flags & seasonal_flag_christmas) != 0)
        stem = "crate_xmas";
    // With a capacity of 0 the buffer is not touched at all. Otherwise snprintf terminates the
    // text even when it has to cut it, and the cut is not reported: 8 bytes would hold just
    // "meshes/".
    if (capacity > 0)
        std::snprintf(out, capacity, "meshes/%s.mesh", stem);
}

// Picks out the two loot types by number, without the table. The mesh stem would not do as a test,
// since type 1 shares the stem "collectable" with the floating loot crate of row 18.
bool is_loot_type(std::int32_t type)
{
    return type == movable_object_type_loot_crate || type == movable_object_type_loot_chest;
}

// Tests fixed number ranges and not the table, so a type that is negative or past the last row is
// simply not equipment. The ranges also take in types without a name, such as 98 and the ores and
// ingots 152 to 162; being equipment therefore does not mean that a type is in the list of
// options.
bool is_equipment_type(std::int32_t type)
{
    // Both ends of each range count. The gap 143 to 146 leaves out the machine gun cartridge, its
    // casing, the volcano rock and the unnamed glowstick; the drill rod, 163, lies just past the
    // second range. New equipment rows outside these numbers need the ranges widened.
    return (type >= 68 && type <= 142) || (type >= 147 && type <= 162);
}

// The row's mass for an object at scale 1, with no scale or segment count applied. It is above 0
// for any argument, from 0.2 for type 62 to 1000 for type 145, and 40 for a type outside the
// table.
float dynamic_object_mass(std::int32_t type)
{
    return movable_type_row(type).mass;
}

// The row's full extents before any scale or segments. No component in the table is below 0.25, so
// small things such as a pencil still get a box of that size. The drill rod is long in z, 10
// against 0.25 in x and y, while a cartridge such as type 58 is longest in y.
vx_vec3 dynamic_object_size(std::int32_t type)
{
    return movable_type_row(type).size;
}

// How strongly the type floats: 1 for ordinary props and for types outside the table, 0.55 for
// type 146, and 0.1 for the loot chest, type 98, the ores and the ingots. The drill rod has 0, so
// a caller must not divide by the result.
float dynamic_object_buoyancy(std::int32_t type)
{
    return movable_type_row(type).buoyancy;
}

// A view of the constant list, valid for the whole run and not owned by the caller. A position in
// it is not a type: position 7 holds type 26 and position 20 holds type 55, so read the element to
// get the type. Store the type and not the position, as a change to the order moves positions.
std::span<const std::int32_t> movable_type_options()
{
    return option_order;
}
