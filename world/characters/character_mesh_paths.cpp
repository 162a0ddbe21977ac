/*
 * Turns the mesh value of something a character wears into the path of its .anim file. Each kind
 * of wear has its own table, built on first use and only read from then on, made of runs of
 * consecutive values that share a gender. The lookup functions pick a table and let it search its
 * runs; a value that falls in no run gives an empty string. A value is a position: the start of a
 * run and the order of its names decide which file it means, so inserting a name shifts the later
 * ones in that run. The full list walks the same tables and so agrees with the lookups.
 */
#include "world/characters/character_mesh_paths.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace
{

// Consecutive values of one gender: `first` names items[0], first + 1 names items[1], and so on.
struct mesh_run
{
    // Lowest value of the run. The highest is first + items.size() - 1, worked out when needed.
    std::int32_t first = 0;
    // A view, so the text must outlive the table; the two constants below do, since string
    // literals last as long as the program.
    std::string_view gender;
    // Owned strings: numbered() makes names that exist nowhere else, and the lists given to run()
    // may be gone when the table is read.
    std::vector<std::string> items;
};

// Goes into the file name as it stands, so this is path text and not just a label.
constexpr std::string_view male = "male";
constexpr std::string_view female = "female";

// A list of runs, filled by chained calls while a table is built. Runs have to stay clear of each
// other: path() takes the first one that holds the value, so in an overlap the run added earlier
// would hide the other.
class mesh_table
{
public:
    // Adds one run, copying the names in the order given: two names from 11 cover the values 11
    // and 12. Returns the table so that calls can be chained.
    mesh_table& run(std::int32_t first, std::string_view gender,
                    std::initializer_list<std::string_view> items)
    {
        // The reference holds only until m_runs grows again, so this run is filled before another
        // is added.
        mesh_run& added = m_runs.emplace_back();
        added.first = first;
        added.gender = gender;
        for (const std::string_view item : items)
            added.items.emplace_back(item);
        return *this;
    }
    // item_01 to item_<count>.
    mesh_table& numbered(std::int32_t first, std::string_view gender, std::string_view item,
                         std::int32_t count)
    {
        mesh_run& added = m_runs.emplace_back();
        added.first = first;
        added.gender = gender;
        // File numbers count from 1 while values count from `first`, so number i gets the value
        // first + i - 1: seven hairs from 7 put hair_01 at 7 and hair_07 at 13.
        for (std::int32_t i = 1; i <= count; ++i)
            added.items.push_back(std::string(item) + (i < 10 ? "_0" : "_") + std::to_string(i));
        return *this;
    }
    // Each item twice: the male mesh at an odd value, the female one right after it.
    mesh_table& pairs(std::int32_t first, std::initializer_list<std::string_view> items)
    {
        for (const std::string_view item : items)
        {
            // A run has a single gender, so each name becomes two runs of one item. Starting at
            // 27, the third name gets 31 for male and 32 for female. Male falls on odd values
            // because the callers pass an odd start.
            run(first, male, {item});
            run(first + 1, female, {item});
            first += 2;
        }
        return *this;
    }

    // Searches the runs in the order they were added. Hat 15 is past the run at 1 (15 - 1 = 14,
    // but it has 13 names) and matches the run at 14 with index 1, which gives
    // meshes/survivor_female_beer_hat.anim.
    [[nodiscard]] vx_string path(std::int32_t value) const
    {
        for (const mesh_run& run : m_runs)
        {
            // The lower bound comes first, so the subtraction is done only when value is at least
            // `first`. With the positive starts used here it can't overflow or go negative, and
            // the cast to an index below relies on that.
            if (value < run.first || value - run.first >= static_cast<std::int32_t>(run.items.size()))
                continue;
            std::string path = "meshes/survivor_";
            path += run.gender;
            path += '_';
            path += run.items[static_cast<std::size_t>(value - run.first)];
            path += ".anim";
            return vx_string(std::string_view(path));
        }
        return {};
    }

    // Every path of the table, in value order within each run.
    void append_paths(std::vector<std::string>& out) const
    {
        for (const mesh_run& run : m_runs)
        {
            // Going through path() makes the listed name the very one a lookup gives. The
            // temporary string lives to the end of the statement, long enough for its text to be
            // copied.
            for (std::int32_t i = 0; i < static_cast<std::int32_t>(run.items.size()); ++i)
                out.emplace_back(path(run.first + i).view());
        }
    }

private:
    std::vector<mesh_run> m_runs;
};

// Values 1 to 14. The static is built once, even when several threads make the first call
// together. The chain ends in a reference to a temporary, so the table is a copy taken before that
// temporary goes.
const mesh_table& glasses_table()
{
    static const mesh_table table =
        mesh_table()
            .run(1, male, {"glasses_01", "aviators", "scuba_gear", "aviator_goggles", "eyepatch"})
            .run(6, female, {"aviators", "eyepatch", "scuba_gear", "aviator_goggles", "glasses_01"})
            .run(11, male, {"head_mirror", "welding_goggles"})
            .run(13, female, {"head_mirror", "welding_goggles"});
    return table;
}

// Values 1 to 4: two male, then two female.
const mesh_table& mask_table()
{
    static const mesh_table table =
        mesh_table().run(1, male, {"gas_mask", "pilot_mask"}).run(3, female, {"gas_mask", "pilot_mask"});
    return table;
}

// Values 1 to 96 without a gap.
const mesh_table& hat_table()
{
    static const mesh_table table = []
    {
        // One list serves both genders, so a hat's male and female values are 13 apart, the length
        // of the list: the beanie is 1 and 14. A 14th name would stretch the male run over 14 and
        // hide the female beanie, unless the later starts moved too.
        const std::initializer_list<std::string_view> common = {
            "beanie",   "beer_hat",     "captain_hat", "diving_helmet", "fisherman_hat",
            "hard_hat", "pirate_hat",   "police_hat",  "shark_hat",     "aviator_hat",
            "headset",  "pilot_helmet", "umbrella_hat"};
        const std::initializer_list<std::string_view> outdoor = {
            "adventure_hat", "chainsaw_helmet", "park_ranger_hat", "pilot_hat",
            "pith_helmet",   "ski_headwear",    "straw_hat"};
        mesh_table built;
        // Each start is the one before plus the values it used: 1 + 13 = 14, 14 + 13 = 27, and
        // four pairs then fill 27 to 34. Where the file names differ between the genders, as at 35
        // and 36, each gender has its own list.
        built.run(1, male, common)
            .run(14, female, common)
            .pairs(27, {"halloween_hat_witch", "halloween_hat_pumpkin", "christmas_hat_antlers",
                        "christmas_hat_santa"})
            .run(35, male, {"xmas_winter_hat"})
            .run(36, female, {"xmas_winterhat"})
            .pairs(37, {"xmas_tree_hat", "xmas_tophat_scalf", "xmas_pudding_hat", "xmas_party_hat",
                        "xmas_elf_hat", "xmas_nutcraker"})
            .run(49, male,
                 {"weapons_ushanka", "weapons_sheriff_hat", "weapons_air_sidecap", "weapons_air_officer_hat",
                  "weapons_navy_sidecap", "weapons_navy_officer_hat", "weapons_r4_2_helmet",
                  "weapons_helmet_hb_052", "weapons_helmet_visor", "weapons_heli_helmet", "weapons_headset",
                  "weapons_cap", "weapons_boonie_hat", "weapons_bomb_disposal_helmet", "weapons_beret",
                  "weapons_army_sidecap", "weapons_army_officer"})
            .run(66, female,
                 {"weapons_ushanka", "weapons_sheriff_hat", "weapons_air_sidecap", "weapons_air_officer_hat",
                  "weapons_navy_sidecap", "weapons_navy_officer", "weapons_r4_2_helmet",
                  "weapons_helmet_hb_052", "weapons_helmet_visor", "weapons_heli_helmet", "weapons_headset",
                  "weapons_cap", "weapons_boonie_hat", "weapons_bomb_disposal_helmet", "weapons_beret",
                  "weapons_army_sidecap", "weapons_army_officer_hat"})
            .run(83, female, outdoor)
            .run(90, male, outdoor);
        return built;
    }();
    return table;
}

// Values 1 to 13: six male, then seven female. A seventh male hair would need 7, so the female
// start would have to move and its values would change meaning.
const mesh_table& hair_table()
{
    static const mesh_table table = mesh_table().numbered(1, male, "hair", 6).numbered(7, female, "hair", 7);
    return table;
}

// Values 1 to 4. Like the moustache and beard tables, it has male files only.
const mesh_table& eyebrows_table()
{
    static const mesh_table table = mesh_table().numbered(1, male, "eyebrows", 4);
    return table;
}

const mesh_table& moustache_table()
{
    static const mesh_table table = mesh_table().numbered(1, male, "moustache", 5);
    return table;
}

const mesh_table& beard_table()
{
    static const mesh_table table = mesh_table().numbered(1, male, "beard", 5);
    return table;
}

// Values 1 to 150. The shared lists are locals of the lambda and end with it, which is fine
// because run() copies the names.
const mesh_table& clothing_table()
{
    static const mesh_table table = []
    {
        const std::initializer_list<std::string_view> work = {
            "doctor_stethoscope", "fisherman_wader_straps", "lab_coat",      "life_jacket",
            "hazmat_suit",        "jacket_aviator",         "police_jacket", "pilot_lifepreserve"};
        const std::initializer_list<std::string_view> suits = {"weapons_suit_bowtie", "weapons_suit"};
        const std::initializer_list<std::string_view> service = {
            "weapons_safety_vest",  "weapons_air_suit",      "weapons_navy_uniform",
            "weapons_navy_suit",    "weapons_messenger_bag", "weapons_backpack",
            "weapons_assault_pack", "weapons_army_uniform",  "weapons_army_suit"};
        const std::initializer_list<std::string_view> casual = {
            "body_warmer", "cardigan",      "hoodie_down", "hoodie_up",
            "leggings",    "puffer_jacket", "raincoat",    "varsity_jacket"};
        const std::initializer_list<std::string_view> uniforms = {"airline_attendant",
                                                                  "fishing_overalls",
                                                                  "guard",
                                                                  "harness",
                                                                  "nurse",
                                                                  "overalls",
                                                                  "park_ranger",
                                                                  "pilot",
                                                                  "police_coat",
                                                                  "royal_guard",
                                                                  "safari",
                                                                  "sar_uniform",
                                                                  "sergon",
                                                                  "submarine_sweater",
                                                                  "western"};
        mesh_table built;
        // The gender that comes first varies: male for work, suits and service, female for casual
        // and uniforms. Casual wear, shirts and hoodies form a block of 8 + 12 + 12 = 32 values,
        // female from 57 and male from 89, so the cardigan is 58 and 90.
        built.run(1, male, work)
            .run(9, female, work)
            .pairs(17, {"halloween_costume_undead", "halloween_costume_skeleton", "christmas_costume_santa",
                        "xmas_jumper_tree", "xmas_jumper_marlinvale", "xmas_jumper_marlinvale_b",
                        "xmas_jumper_reindeer", "xmas_jumper_elf", "xmas_elf_costume"})
            .run(35, male, suits)
            .run(37, female, suits)
            .run(39, male, service)
            .run(48, female, service)
            .run(57, female, casual)
            .run(65, female,
                 {"shirt_orvane", "shirt_telvik", "shirt_pomru", "shirt_skelda", "shirt_yuvo", "shirt_marqet",
                  "shirt_dovrash", "shirt_ilka", "shirt_quenby", "shirt_fennow", "shirt_worbel",
                  "shirt_marlinvale"})
            .run(77, female,
                 {"hoodie_orvane", "hoodie_telvik", "hoodie_pomru", "hoodie_skelda", "hoodie_yuvo",
                  "hoodie_marqet", "hoodie_dovrash", "hoodie_ilka", "hoodie_quenby", "hoodie_fennow",
                  "hoodie_worbel", "hoodie_marlinvale"})
            .run(89, male, casual)
            .run(97, male,
                 {"shirt_orvane", "shirt_telvik", "shirt_pomru", "shirt_skelda", "shirt_yuvo",
                  "shirt_marquet", "shirt_dov_rash", "shirt_ilka", "shirt_quenby", "shirt_fennow",
                  "shirt_worbel", "shirt_marlinvale"})
            .run(109, male,
                 {"hoodie_orvane", "hoodie_telvik", "hoodie_pomru", "hoodie_skelda", "hoodie_yuvo",
                  "hoodie_marquet", "hoodie_dov_rash", "hoodie_ilka", "hoodie_quenby", "hoodie_fennow",
                  "hoodie_worbel", "hoodie_marlinvale"})
            .run(121, female, uniforms)
            .run(136, male, uniforms);
        return built;
    }();
    return table;
}

// Values 1 to 22. The six pairs fill 7 to 18, so the hazmat suit is 11 for male and 12 for female.
const mesh_table& special_outfit_table()
{
    static const mesh_table table =
        mesh_table()
            .run(1, male, {"diving_outfit", "firefighter_outfit", "scuba_outfit"})
            .run(4, female, {"diving_outfit", "firefighter_outfit", "scuba_outfit"})
            .pairs(7, {"parachute_backpack", "outfit_arctic", "hazmat_suit", "weapons_plate_vest",
                       "weapons_chest_rig", "weapons_bomb_disposal_outfit"})
            // The vests break the pairing: tactical 19 and 22, armour 21 and 20.
            .run(19, male, {"weapons_tactical_vest"})
            .run(20, female, {"weapons_armour_vest"})
            .run(21, male, {"weapons_armour_vest"})
            .run(22, female, {"weapons_tactical_vest"});
    return table;
}

} // namespace

// The lookups differ only in the table they read, and one number means something else in each: 1
// is glasses_01 here and gas_mask for masks. Callers need no range check, since path() does it.
vx_string character_glasses_mesh_path(std::int32_t value)
{
    return glasses_table().path(value);
}

vx_string character_mask_mesh_path(std::int32_t value)
{
    return mask_table().path(value);
}

vx_string character_hat_mesh_path(std::int32_t value)
{
    return hat_table().path(value);
}

vx_string character_hair_mesh_path(std::int32_t value)
{
    return hair_table().path(value);
}

vx_string character_eyebrows_mesh_path(std::int32_t value)
{
    return eyebrows_table().path(value);
}

vx_string character_moustache_mesh_path(std::int32_t value)
{
    return moustache_table().path(value);
}

vx_string character_beard_mesh_path(std::int32_t value)
{
    return beard_table().path(value);
}

vx_string character_clothing_mesh_path(std::int32_t value)
{
    return clothing_table().path(value);
}

vx_string character_special_outfit_mesh_path(std::int32_t value)
{
    return special_outfit_table().path(value);
}

// Starts with the two bodies, which no table holds, and adds the 313 table values, 315 paths
// before duplicates go.
std::vector<std::string> character_mesh_paths_all()
{
    std::vector<std::string> paths{"meshes/survivor_male.anim", "meshes/survivor_female.anim"};
    // Taking the addresses builds any table not used so far. A new table has to be named here as
    // well, or its files stay out of the list.
    for (const mesh_table* table :
         {&glasses_table(), &mask_table(), &hat_table(), &hair_table(), &eyebrows_table(), &moustache_table(),
          &beard_table(), &clothing_table(), &special_outfit_table()})
        table->append_paths(paths);
    // A file two values share is one file.
    std::vector<std::string> unique;
    // Clothing 5 and special outfit 11, for example, both give the male hazmat suit.
    for (std::string& path : paths)
    {
        // The search keeps the order of first appearance, which sorting would lose. The path is
        // moved from only after it has been compared.
        if (std::find(unique.begin(), unique.end(), path) == unique.end())
            unique.push_back(std::move(path));
    }
    return unique;
}
