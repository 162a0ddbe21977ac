/*
 * Turns a compact list of id ranges into one file name per id, with the names registered in the
 * bank on the way. Preloading walks the rows, builds the name of each id, passes it through the
 * bank and stores the result under the id; a lookup then only indexes the array. Preloading
 * therefore has to come before lookups that expect a file. Destroying releases both the bank's
 * list and the names held per id.
 */
#include "effects_audio/sound_bank/sound_table.h"

#include <cstdio>
#include <string>

namespace
{

// Consecutive ids whose files differ only in a number counting up by one, written with
// `digits` digits; a row of one id without a number has digits 0.
struct sound_table_row
{
    // First id of the row; the number in the file name is counted from here.
    std::uint16_t first;
    // Last id, itself part of the row: 42 to 44 covers three ids.
    std::uint16_t last;
    // The whole file name when digits is 0, otherwise the part in front of the number.
    const char* before;
    // The number written for the first id, not the id itself. The row 42 to 44 starts at 1, so id
    // 44 gets 03.
    std::uint16_t first_number;
    // Least width of the number, filled with leading zeros: 2 writes 1 as 01, while 1 writes it as
    // 1. Zero leaves out both the number and the text after it.
    std::uint8_t digits;
    // Used only when digits is not 0; the other rows leave it empty because their first text
    // already ends in ".ogg".
    const char* after;
};

// The rows cover 0 to 498 in ascending order without gaps or overlaps. An id left out would get no
// name, and one listed twice would take the name from the later row. A series is split where its
// numbers do not follow on: seal_idle has 01 to 10 at ids 326 to 335 and resumes with 12 at 336,
// and tortoise_alert has 08 and 09 at 483 and 484 but 01 to 07 at 492 to 498. Sorting the files
// anew would change which sound an id means.
constexpr sound_table_row sound_table_rows[] = {
    {0, 0, "audio/ui/sfx_gen_interact.ogg", 0, 0, ""},
    {1, 1, "audio/misc/sfx_hud_examine_2.ogg", 0, 0, ""},
    {2, 2, "audio/ui/sfx_hud_dialogue_arrow.ogg", 0, 0, ""},
    {3, 3, "audio/ui/sfx_gen_badinput.ogg", 0, 0, ""},
    {4, 4, "audio/fx/servo_small_start.ogg", 0, 0, ""},
    {5, 5, "audio/ui/sfx_gen_continuetext.ogg", 0, 0, ""},
    {6, 6, "audio/ui/sfx_gen_interact.ogg", 0, 0, ""},
    {7, 7, "audio/ui/sfx_hud_direction.ogg", 0, 0, ""},
    {8, 8, "audio/fx/servo_small_end.ogg", 0, 0, ""},
    {9, 9, "audio/fx2/marlinvale_setactivemission.ogg", 0, 0, ""},
    {10, 10, "audio/fx/wind_outdoor_low.ogg", 0, 0, ""},
    {11, 11, "audio/fx/wind_outdoor_medium.ogg", 0, 0, ""},
    {12, 12, "audio/fx/wind_outdoor_high.ogg", 0, 0, ""},
    {13, 13, "audio/fx/wind_indoor_low.ogg", 0, 0, ""},
    {14, 14, "audio/fx/wind_indoor_medium.ogg", 0, 0, ""},
    {15, 15, "audio/fx/wind_indoor_high.ogg", 0, 0, ""},
    {16, 16, "audio/fx/ocean_low.ogg", 0, 0, ""},
    {17, 17, "audio/fx/ocean_medium.ogg", 0, 0, ""},
    {18, 18, "audio/fx/ocean_high.ogg", 0, 0, ""},
    {19, 19, "audio/fx/ocean_low_indoor.ogg", 0, 0, ""},
    {20, 20, "audio/fx/ocean_medium_indoor.ogg", 0, 0, ""},
    {21, 21, "audio/fx/ocean_high_indoor.ogg", 0, 0, ""},
    {22, 22, "audio/fx/rain_outdoor_low.ogg", 0, 0, ""},
    {23, 23, "audio/fx/rain_outdoor_medium.ogg", 0, 0, ""},
    {24, 24, "audio/fx/rain_outdoor_high.ogg", 0, 0, ""},
    {25, 25, "audio/fx/rain_indoor_low.ogg", 0, 0, ""},
    {26, 26, "audio/fx/rain_indoor_medium.ogg", 0, 0, ""},
    {27, 27, "audio/fx/rain_indoor_high.ogg", 0, 0, ""},
    {28, 28, "audio/elevator/cn_elevator_start.ogg", 0, 0, ""},
    {29, 29, "audio/elevator/cn_elevator_lp.ogg", 0, 0, ""},
    {30, 30, "audio/elevator/cn_elevator_end.ogg", 0, 0, ""},
    {31, 40, "audio/footsteps/cn_foot_concrete_dry_", 0, 2, ".ogg"},
    {41, 41, "audio/fx2/marlinvale_underwater_loop.ogg", 0, 0, ""},
    {42, 44, "audio/fx2/marlinvale_water_submerge_", 1, 2, ".ogg"},
    {45, 47, "audio/fx2/marlinvale_water_emerge_", 1, 2, ".ogg"},
    {48, 50, "audio/fx2/marlinvale_jump_", 1, 2, ".ogg"},
    {51, 53, "audio/fx2/marlinvale_land_", 1, 2, ".ogg"},
    {54, 56, "audio/fx2/marlinvale_injury_", 1, 2, ".ogg"},
    {57, 59, "audio/fx2/marlinvale_explosion_medium_close_", 1, 2, ".ogg"},
    {60, 62, "audio/fx2/marlinvale_explosion_medium_distant_", 1, 2, ".ogg"},
    {63, 65, "audio/fx2/marlinvale_explosion_large_close_", 1, 2, ".ogg"},
    {66, 68, "audio/fx2/marlinvale_explosion_large_distant_", 1, 2, ".ogg"},
    {69, 69, "audio/fx2/marlinvale_fasttravelwhoosh.ogg", 0, 0, ""},
    {70, 70, "audio/fx4/burn_fizz.ogg", 0, 0, ""},
    {71, 71, "audio/fx4/burn_thud.ogg", 0, 0, ""},
    {72, 72, "audio/fx4/burner.ogg", 0, 0, ""},
    {73, 73, "audio/fx4/burner_distant.ogg", 0, 0, ""},
    {74, 75, "audio/fx4/burner", 2, 1, ".ogg"},
    {76, 76, "audio/fx4/jet_starter_start.ogg", 0, 0, ""},
    {77, 77, "audio/fx4/jet_starter_loop.ogg", 0, 0, ""},
    {78, 78, "audio/fx4/jet_starter_end.ogg", 0, 0, ""},
    {79, 79, "audio/fx3/marlinvale_smallengine_loop.ogg", 0, 0, ""},
    {80, 80, "audio/fx4/train_brakes.ogg", 0, 0, ""},
    {81, 81, "audio/fx4/parachute_deploy.ogg", 0, 0, ""},
    {82, 82, "audio/fx4/parachute_loop.ogg", 0, 0, ""},
    {83, 83, "audio/fx4/tree_fire.ogg", 0, 0, ""},
    {84, 84, "audio/fx4/tree_fall.ogg", 0, 0, ""},
    {85, 85, "audio/fx4/tree_rustle.ogg", 0, 0, ""},
    {86, 86, "audio/fx4/flare_launch.ogg", 0, 0, ""},
    {87, 87, "audio/fx4/flare_launch_2.ogg", 0, 0, ""},
    {88, 88, "audio/fx4/flare_ignite.ogg", 0, 0, ""},
    {89, 89, "audio/fx4/flare_burn.ogg", 0, 0, ""},
    {90, 90, "audio/fx4/spark.ogg", 0, 0, ""},
    {91, 91, "audio/misc/marlinvale_buzzer_3.ogg", 0, 0, ""},
    {92, 92, "audio/fx4/button_click.ogg", 0, 0, ""},
    {93, 93, "audio/fx4/radio_click.ogg", 0, 0, ""},
    {94, 94, "audio/fx4/roger_beep.ogg", 0, 0, ""},
    {95, 95, "audio/fx4/torch_start.ogg", 0, 0, ""},
    {96, 96, "audio/fx4/torch_loop.ogg", 0, 0, ""},
    {97, 97, "audio/fx4/electric_start.ogg", 0, 0, ""},
    {98, 98, "audio/fx4/electric_loop.ogg", 0, 0, ""},
    {99, 99, "audio/fx4/oxygen_mask.ogg", 0, 0, ""},
    {100, 100, "audio/fx4/night_vision.ogg", 0, 0, ""},
    {101, 101, "audio/fx4/extinguisher_start.ogg", 0, 0, ""},
    {102, 102, "audio/fx4/connect_rope.ogg", 0, 0, ""},
    {103, 103, "audio/fx4/connect_cable.ogg", 0, 0, ""},
    {104, 104, "audio/fx4/connect_hose.ogg", 0, 0, ""},
    {105, 105, "audio/fx4/flare_reload.ogg", 0, 0, ""},
    {106, 106, "audio/fx4/flare_unload.ogg", 0, 0, ""},
    {107, 107, "audio/fx4/swap_equipment.ogg", 0, 0, ""},
    {108, 108, "audio/fx4/equip.ogg", 0, 0, ""},
    {109, 109, "audio/fx4/counter_click.ogg", 0, 0, ""},
    {110, 110, "audio/fx4/valve_squeak.ogg", 0, 0, ""},
    {111, 114, "audio/fx4/crank_squeak_", 1, 1, ".ogg"},
    {115, 115, "audio/fx4/steam_hiss_loop.ogg", 0, 0, ""},
    {116, 116, "audio/fx4/speargun.ogg", 0, 0, ""},
    {117, 117, "audio/fx4/pistol.ogg", 0, 0, ""},
    {118, 118, "audio/fx4/smg.ogg", 0, 0, ""},
    {119, 119, "audio/fx4/rifle.ogg", 0, 0, ""},
    {120, 120, "audio/fx4/gunshot_0.ogg", 0, 0, ""},
    {121, 121, "audio/fx4/gunshot_small_alt.ogg", 0, 0, ""},
    {122, 122, "audio/fx4/gunshot_small.ogg", 0, 0, ""},
    {123, 123, "audio/fx4/gun_click.ogg", 0, 0, ""},
    {124, 124, "audio/fx4/autogun_heavy_fire.ogg", 0, 0, ""},
    {125, 125, "audio/fx4/rocket_launch.ogg", 0, 0, ""},
    {126, 126, "audio/fx4/overheat.ogg", 0, 0, ""},
    {127, 127, "audio/fx4/rocket_loop.ogg", 0, 0, ""},
    {128, 128, "audio/fx4/impact_small.ogg", 0, 0, ""},
    {129, 129, "audio/fx4/impact_small_short.ogg", 0, 0, ""},
    {130, 130, "audio/fx4/tornado.ogg", 0, 0, ""},
    {131, 131, "audio/fx4/volcano_ambience.ogg", 0, 0, ""},
    {132, 132, "audio/fx4/volcano_rumble.ogg", 0, 0, ""},
    {133, 133, "audio/fx4/volcano_flow.ogg", 0, 0, ""},
    {134, 134, "audio/fx4/meteor_loop.ogg", 0, 0, ""},
    {135, 137, "audio/fx4/fish_slap_", 1, 1, ".ogg"},
    {138, 140, "audio/fx4/fish_splash_", 1, 1, ".ogg"},
    {141, 146, "audio/fx4/horror_sound_", 1, 1, ".ogg"},
    {147, 147, "audio/fx4/sonar.ogg", 0, 0, ""},
    {148, 148, "audio/fx4/sonar_short.ogg", 0, 0, ""},
    {149, 149, "audio/fx/connector_small.ogg", 0, 0, ""},
    {150, 157, "audio/creature/badger_alert_", 1, 2, ".ogg"},
    {158, 165, "audio/creature/badger_idle_", 1, 2, ".ogg"},
    {166, 172, "audio/creature/bear_alert_", 1, 2, ".ogg"},
    {173, 184, "audio/creature/bear_idle_", 1, 2, ".ogg"},
    {185, 188, "audio/creature/cat_alert_", 1, 2, ".ogg"},
    {189, 194, "audio/creature/cat_idle_", 1, 2, ".ogg"},
    {195, 202, "audio/creature/chicken_alert_", 1, 2, ".ogg"},
    {203, 213, "audio/creature/chicken_idle_", 1, 2, ".ogg"},
    {214, 216, "audio/creature/cow_alert_", 1, 2, ".ogg"},
    {217, 220, "audio/creature/cow_idle_", 1, 2, ".ogg"},
    {221, 224, "audio/creature/cryptid_alert_", 1, 2, ".ogg"},
    {225, 232, "audio/creature/cryptid_idle_", 1, 2, ".ogg"},
    {233, 238, "audio/creature/deer_alert_", 1, 2, ".ogg"},
    {239, 247, "audio/creature/deer_idle_", 1, 2, ".ogg"},
    {248, 253, "audio/creature/fox_alert_", 1, 2, ".ogg"},
    {254, 259, "audio/creature/fox_idle_", 1, 2, ".ogg"},
    {260, 261, "audio/creature/goat_alert_", 1, 2, ".ogg"},
    {262, 266, "audio/creature/goat_idle_", 1, 2, ".ogg"},
    {267, 275, "audio/creature/hare_alert_", 1, 2, ".ogg"},
    {276, 279, "audio/creature/hare_idle_", 1, 2, ".ogg"},
    {280, 281, "audio/creature/horse_alert_", 1, 2, ".ogg"},
    {282, 287, "audio/creature/horse_idle_", 1, 2, ".ogg"},
    {288, 294, "audio/creature/largedog_alert_", 1, 2, ".ogg"},
    {295, 295, "audio/creature/largedog_idle_loop.ogg", 0, 0, ""},
    {296, 300, "audio/creature/penguin_alert_", 1, 2, ".ogg"},
    {301, 309, "audio/creature/penguin_idle_", 1, 2, ".ogg"},
    {310, 311, "audio/creature/pig_alert_", 1, 2, ".ogg"},
    {312, 320, "audio/creature/pig_idle_", 1, 2, ".ogg"},
    {321, 325, "audio/creature/seal_alert_", 1, 2, ".ogg"},
    {326, 335, "audio/creature/seal_idle_", 1, 2, ".ogg"},
    {336, 338, "audio/creature/seal_idle_", 12, 2, ".ogg"},
    {339, 343, "audio/creature/sheep_alert_", 1, 2, ".ogg"},
    {344, 356, "audio/creature/sheep_idle_", 1, 2, ".ogg"},
    {357, 364, "audio/creature/smalldog_alert_", 1, 2, ".ogg"},
    {365, 369, "audio/creature/wildcat_alert_", 1, 2, ".ogg"},
    {370, 374, "audio/creature/wildcat_idle_", 1, 2, ".ogg"},
    {375, 381, "audio/creature/wolf_alert_", 1, 2, ".ogg"},
    {382, 390, "audio/creature/wolf_idle_", 1, 2, ".ogg"},
    {391, 398, "audio/creature/zombie_attack_", 1, 2, ".ogg"},
    {399, 403, "audio/creature/zombie_idle_", 1, 2, ".ogg"},
    {404, 408, "audio/creature/zombie_pain_", 1, 2, ".ogg"},
    {409, 416, "audio/creature/bighorn_alert_", 1, 2, ".ogg"},
    {417, 422, "audio/creature/bighorn_idle_", 1, 2, ".ogg"},
    {423, 426, "audio/creature/buffalo_alert_", 1, 2, ".ogg"},
    {427, 434, "audio/creature/buffalo_idle_", 1, 2, ".ogg"},
    {435, 437, "audio/creature/crocodile_alert_", 1, 2, ".ogg"},
    {438, 449, "audio/creature/crocodile_idle_", 1, 2, ".ogg"},
    {450, 456, "audio/creature/lizard_alert_", 1, 2, ".ogg"},
    {457, 459, "audio/creature/lizard_idle_", 1, 2, ".ogg"},
    {460, 465, "audio/creature/mountainlion_alert_", 1, 2, ".ogg"},
    {466, 476, "audio/creature/mountainlion_idle_", 1, 2, ".ogg"},
    {477, 482, "audio/creature/roadrunner_idle_", 1, 2, ".ogg"},
    {483, 484, "audio/creature/tortoise_alert_", 8, 2, ".ogg"},
    {485, 491, "audio/creature/tortoise_idle_", 1, 2, ".ogg"},
    {492, 498, "audio/creature/tortoise_alert_", 1, 2, ".ogg"},
};

// The file name of `id` in its row.
std::string row_name(const sound_table_row& row, std::uint32_t id)
{
    // With digits 0 this is already the result and the id plays no part, so such a row must cover
    // a single id or its ids would share one file.
    std::string name(row.before);
    if (row.digits != 0)
    {
        // Room for 15 characters and the terminator. The table uses widths of 1 and 2, and a
        // 32-bit number has at most 10 digits.
        char number[16];
        // The star takes the width from digits and the 0 pads with zeros. For id 47 in the row 45
        // to 47, which starts at number 1, this gives 1 + (47 - 45) = 3, written 03. The id must
        // lie within the row: the subtraction is unsigned, so an id below first would wrap to a
        // huge number.
        std::snprintf(number, sizeof(number), "%0*u", static_cast<int>(row.digits),
                      static_cast<unsigned>(row.first_number + (id - row.first)));
        name += number;
        name += row.after;
    }
    return name;
}

} // namespace

// Puts a default string in place of whatever the entry held.
void sound_table_construct_entry(vx_string& entry)
{
    entry = vx_string();
}

vx_string sound_bank_get_or_add(sound_table& table, vx_string name)
{
    // The first argument is a c_sound_bank here, so the overload for the bank is chosen and this
    // function does not call itself.
    vx_string result = sound_bank_get_or_add(table.bank, name);
    // Released only after the bank has compared or stored the name, because the call above reads
    // it by reference.
    name.release();
    return result;
}

// Starting from an empty bank, ids and bank positions agree only up to 5: id 6 finds the entry of
// id 0, and id 7 becomes bank entry 6. An id must therefore be looked up in names and not used as
// an index into the bank.
void sound_table_preload(sound_table& table)
{
    for (const sound_table_row& row : sound_table_rows)
    {
        // id is wider than the 16-bit last, so stepping past last cannot wrap and the loop ends
        // for any row. The second condition keeps the write to names in bounds should a row reach
        // past 498.
        for (std::uint32_t id = row.first; id <= row.last && id < sound_table_size; ++id)
        {
            // The std::string made by row_name lives until the end of this statement, so the view
            // of it stays valid throughout the call.
            vx_string added = sound_bank_get_or_add(table, vx_string(std::string_view(row_name(row, id))));
            // A name the bank refuses arrives here empty and leaves its id without a file;
            // bank.refused counts it.
            table.names[id].assign(added);
        }
    }
}

// The reference leads into the table or to the shared empty string. It must not be kept longer
// than the table, and it shows later changes to the entry.
const vx_string& sound_table_get_name(const sound_table& table, std::uint32_t id)
{
    // Static, so that the reference returned for an unknown id outlives the call.
    static const vx_string no_name;
    // Both branches are const lvalues of one type, so a reference comes out and no temporary is
    // made. The comparison is unsigned: 498 is the last id with an entry, and 0xFFFFFFFF takes the
    // empty name just as 499 does.
    return id < sound_table_size ? table.names[id] : no_name;
}

void sound_table_destroy(sound_table& table)
{
    // Only the names go; refused, limit_reported and log keep their values.
    table.bank.file_names.destroy();
    // Taken by reference, so the stored strings are released and not copies of them.
    for (vx_string& name : table.names)
    {
        name.release();
    }
}
