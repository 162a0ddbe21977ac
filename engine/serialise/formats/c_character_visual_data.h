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
#include <cstdint>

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
    // Both directions, both archive modes. Afterwards a clothing or hat number outside its table
    // (negative included) is 0. Binary reading: a number whose 4 bytes are missing becomes 0;
    // a colour or bool whose bytes are missing keeps its value.
    void serialise(const vx_serialise_context& context, vx_archive& archive, vx_xml_node* node);

    friend bool operator==(const c_character_visual_data&, const c_character_visual_data&) = default;
};

// The binary form (exactly 106 bytes) into `out`, replacing its content.
void character_outfit_to_bytes(c_character_visual_data& record, vx_array<std::uint8_t>& out);
// Reads a binary form; a short one reads as far as it goes.
void character_outfit_from_bytes(c_character_visual_data& record, const vx_array<std::uint8_t>& bytes);
