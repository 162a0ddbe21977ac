#pragma once
// c_character_visual_data: a character's look (gender, body-part and worn-mesh colours, mesh and
// style numbers), and the colour tables its defaults come from.
//
// Stored keys, in the order of the binary form (106 bytes, no header or padding):
//   "is_male" (bool, 1 byte); 13 colours from "color_skin" to "color_mesh_clothing" (child
//   elements "r", "g", "b", "a", default white, 4 bytes each); 12 mesh and style numbers from
//   "hair_mesh" to "feet_style" (4 bytes each); "is_generated" (1 byte); "hat_mesh_override".
// XML leaves out every value equal to its default, so a default look writes nothing.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_array.h"
#include "engine/core/vx_ring_array.h"
#include "engine/serialise/vx_archive.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

// Size of the binary form.
inline constexpr std::uint32_t character_visual_data_binary_size = 106;
// Clothing and hat numbers from these up name no mesh and are stored as 0.
inline constexpr std::int32_t character_clothing_mesh_count = 151;
inline constexpr std::int32_t character_hat_mesh_count = 97;
// Values past these name no mesh either (0 to count - 1 are in the tables).
inline constexpr std::int32_t character_hair_mesh_count = 14;
inline constexpr std::int32_t character_eyebrows_mesh_count = 5;
inline constexpr std::int32_t character_moustache_mesh_count = 6;
inline constexpr std::int32_t character_beard_mesh_count = 6;
inline constexpr std::int32_t character_glasses_mesh_count = 15;
inline constexpr std::int32_t character_mask_mesh_count = 5;
// Largest shirt, trouser and shoe styles.
inline constexpr std::uint32_t character_chest_style_max = 4;
inline constexpr std::uint32_t character_leg_style_max = 2;
inline constexpr std::uint32_t character_feet_style_max = 2;

// The colour swatches of looks; built once, never changed.
struct c_character_appearance_tables
{
    vx_ring_array<vx_color> skin_colors;
    vx_ring_array<vx_color> hair_colors;
    vx_ring_array<vx_color> clothing_colors;
    std::array<vx_color, 16> work_colors{};
};

// The process-wide tables, built on first use.
[[nodiscard]] const c_character_appearance_tables& character_appearance_tables();

struct c_character_visual_data
{
    static constexpr vx_color white{255, 255, 255, 255};

    bool is_male = false;
    vx_color color_skin = white;
    vx_color color_chest = white;
    vx_color color_shoulders = white;
    vx_color color_arms = white;
    vx_color color_belt = white;
    vx_color color_legs_upper = white;
    vx_color color_legs_lower = white;
    vx_color color_feet = white;
    // Base colours of the editors; the part colours are derived from them. Not stored.
    vx_color color_shirt = white;
    vx_color color_trousers = white;
    vx_color color_shoes = white;
    vx_color color_mesh_hat = white;
    vx_color color_mesh_hair = white;
    vx_color color_glasses = white;
    vx_color color_mesh_mask = white;
    vx_color color_mesh_clothing = white;
    // Mesh numbers: 0 is none. Stored as they come (any integer); users check the range before
    // indexing a table, except clothing and hat, which serialise keeps within their tables.
    std::int32_t hair_mesh = 0;
    std::int32_t hat_mesh = 0;
    std::int32_t upper_mesh = 0;
    std::int32_t mid_mesh = 0;
    std::int32_t lower_mesh = 0;
    std::int32_t glasses_mesh = 0;
    std::int32_t mask_mesh = 0;
    std::int32_t clothing_mesh = 0;
    std::int32_t special_outfit_mesh = 0;
    // The special outfit changed and the meshes must be rebuilt. Not stored.
    bool outfit_changed = false;
    std::int32_t hat_mesh_override = 0;
    // Shirt 0 none, 1 crop top, 2 tank top, 3 T-shirt, 4 long sleeves; trousers 0 shorts,
    // 1 trousers, 2 high waist; shoes 0 barefoot, 1 shoes, 2 boots.
    std::uint32_t chest_style = 0;
    std::uint32_t leg_style = 0;
    std::uint32_t feet_style = 0;
    bool is_generated = false;

    // The look a player starts with: male, every colour white, then set_defaults.
    [[nodiscard]] static c_character_visual_data construct_player_default();

    // The defaults of the current gender; is_male, outfit_changed, hat_mesh_override and
    // is_generated stay.
    void set_defaults();
    // The eight part colours from skin, shirt, trousers and shoes by the three styles.
    void update_part_colours();

    // Generated looks (c_character_visual_data_generate.cpp). `state` is the caller's generator
    // state, advanced by every draw (random_lcg_next); the thread's generator is not touched.
    // Outfit categories: 0 none, 1 worker, 2 fishing, 3 waiter, 4 swimsuit, 5 military, 6 office,
    // 7 police, 8 science, 9 medical, 10 wetsuit, 11 civilian.
    // Hair, hat, eyebrows, garment, glasses, mask, moustache and beard for the gender; a category
    // past the table adds nothing to the base lists.
    void generate_outfit(std::int32_t category, std::uint32_t& state);
    // The part colours and the colours of the worn meshes; reads the gender, hat, mask and
    // garment. A category outside 0..11 takes category 0's palette and no category rule.
    void generate_colors(std::int32_t category, std::uint32_t& state);
    // Seasonal costumes chosen by the selector (the record's id); they draw nothing.
    void apply_halloween_costume(std::uint32_t selector);
    void apply_christmas_costume(std::uint32_t selector);
    // A look from outside made safe to wear: every mesh value without a table entry (special
    // outfit aside) and every style past its range becomes 0.
    void clear_values_outside_tables();
    // Which loaded meshes are drawn. Pure, branch only, no allocation; a value outside every set
    // (negative, or past the sets' masks) is in none. "Open" below: the garment has no hood and
    // the special outfit is a plain-body one.
    // Bare body: a body-showing garment over a plain-body outfit.
    [[nodiscard]] bool is_body_visible() const;
    // Outer garment: a plain-body outfit, and no bag under a parachute backpack.
    [[nodiscard]] bool is_clothing_visible() const;
    [[nodiscard]] bool has_special_outfit() const;
    // Hat, and the override hats of the character: open.
    [[nodiscard]] bool is_hat_visible() const;
    [[nodiscard]] bool is_hair_visible() const;
    [[nodiscard]] bool is_eyebrows_visible() const;
    [[nodiscard]] bool is_moustache_visible() const;
    [[nodiscard]] bool is_beard_visible() const;
    [[nodiscard]] bool is_glasses_visible() const;
    [[nodiscard]] bool is_mask_visible() const;

    // Both directions, both archive modes. Afterwards a clothing or hat number outside its table
    // (negative included) is 0. Binary reading: a number whose 4 bytes are missing becomes 0;
    // a colour or bool whose bytes are missing keeps its value.
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node);

    friend bool operator==(const c_character_visual_data&, const c_character_visual_data&) = default;
};

// A set of mesh values 0..191 as a constant bit mask; membership tests the range first.
struct character_value_set
{
    static constexpr std::int32_t limit = 192;
    std::array<std::uint64_t, 3> words{};

    [[nodiscard]] constexpr bool contains(std::int32_t value) const
    {
        const bool in_range = value >= 0 && value < limit;
        const std::uint32_t v = in_range ? static_cast<std::uint32_t>(value) : 0u;
        return in_range && ((words[v >> 6] >> (v & 63u)) & 1u) != 0;
    }
};

// The value sets of the part predicates.
namespace character_value_sets
{
[[nodiscard]] constexpr character_value_set make(std::initializer_list<std::int32_t> values)
{
    character_value_set set;
    for (const std::int32_t v : values)
        set.words[static_cast<std::uint32_t>(v) >> 6] |= std::uint64_t{1}
                                                         << (static_cast<std::uint32_t>(v) & 63u);
    return set;
}
[[nodiscard]] constexpr character_value_set range(character_value_set set, std::int32_t first,
                                                  std::int32_t last)
{
    for (std::int32_t v = first; v <= last; ++v)
        set.words[static_cast<std::uint32_t>(v) >> 6] |= std::uint64_t{1}
                                                         << (static_cast<std::uint32_t>(v) & 63u);
    return set;
}
[[nodiscard]] constexpr character_value_set join(character_value_set a, const character_value_set& b)
{
    for (std::size_t i = 0; i < a.words.size(); ++i)
        a.words[i] |= b.words[i];
    return a;
}

// Garments: hazmat suits, hoodie with hood up, raincoats.
inline constexpr character_value_set hooded_clothing = make({5, 13, 60, 63, 92, 95});
// Special outfits: none, parachute backpacks, tactical vests.
inline constexpr character_value_set plain_body_outfits = make({0, 7, 8, 19, 22});
// Garments: the hooded ones and the undead and skeleton costumes.
inline constexpr character_value_set head_covering_costumes = join(hooded_clothing, make({17, 18, 19, 20}));
inline constexpr character_value_set skeleton_costumes = make({19, 20});
// Special outfits but the diving and hazmat ones.
inline constexpr character_value_set open_face_outfits = range(range(make({0, 2, 3}), 5, 10), 13, 22);
inline constexpr character_value_set scuba_outfits = make({3, 6});
inline constexpr character_value_set non_scuba_outfits = range(make({0, 1, 2, 4, 5}), 7, 22);
inline constexpr character_value_set parachute_backpacks = make({7, 8});
// Garments: messenger bags, backpacks, assault packs.
inline constexpr character_value_set bags = make({43, 44, 45, 52, 53, 54});
// Hats.
inline constexpr character_value_set pilot_helmets = make({12, 25});
inline constexpr character_value_set diving_helmets = make({4, 17});
inline constexpr character_value_set hair_friendly_hats = make({0, 11, 13, 24, 26, 31, 32});
inline constexpr character_value_set hair_friendly_override_hats = make({11, 13, 24, 26, 31, 32});
// Special outfits: the plain-body and the scuba ones.
inline constexpr character_value_set head_showing_outfits = make({0, 3, 6, 7, 8, 19, 22});
// Hats: none, or any male hat but the diving helmet and the two Halloween hats.
inline constexpr character_value_set moustache_friendly_hats =
    range(range(range(make({0, 1, 2, 3, 31, 33, 35, 37, 39, 41, 43, 45, 47}), 5, 13), 49, 65), 90, 96);
// Garments: none, stethoscopes, wader straps, pilot life preservers, bags, harnesses.
inline constexpr character_value_set body_showing_garments =
    make({0, 1, 2, 8, 9, 10, 16, 43, 44, 45, 52, 53, 54, 124, 139});
// Hats that hide the eyebrows under a crop top: hard hat, police hat, shark hat.
inline constexpr character_value_set brow_hiding_hats = make({6, 8, 9});
// Glasses that leave the eyebrows visible.
inline constexpr character_value_set brow_showing_glasses = make({0, 1, 2, 5});
} // namespace character_value_sets

// The binary form (exactly 106 bytes) into `out`, replacing its content.
void character_outfit_to_bytes(c_character_visual_data& record, vx_array<std::uint8_t>& out);
// Reads a binary form; a short one reads as far as it goes.
void character_outfit_from_bytes(c_character_visual_data& record, const vx_array<std::uint8_t>& bytes);
