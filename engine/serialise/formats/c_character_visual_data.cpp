/*
 * Builds the fixed colour tables, stores and loads a character's look, derives its part colours
 * and decides which loaded meshes are drawn. The defaults set base colours and styles first and
 * derive the part colours from them; the derived colours are stored, the shirt, trousers and shoe
 * base colours are not. The visibility predicates change nothing: they test the garment, the
 * special outfit and the worn meshes against constant value sets.
 */
#include "engine/serialise/formats/c_character_visual_data.h"

#include "engine/serialise/formats/game_record_children.h"

#include <cstring>
#include <initializer_list>

namespace
{

// Appends without clearing, so the list has to start empty for its positions to match the written
// order.
void fill(vx_ring_array<vx_color>& list, std::initializer_list<vx_color> colours)
{
    for (const vx_color& colour : colours)
    {
        list.push_back(colour);
    }
}

// Positions in these lists carry meaning: set_defaults and the look generator refer to colours by
// index, so inserting or reordering an entry changes default and generated looks.
c_character_appearance_tables build_tables()
{
    c_character_appearance_tables tables;
    fill(tables.skin_colors, {{247, 187, 148, 255},
                              {243, 182, 149, 255},
                              {224, 162, 117, 255},
                              {201, 127, 102, 255},
                              {172, 105, 82, 255},
                              {198, 125, 75, 255},
                              {141, 85, 36, 255},
                              {62, 33, 42, 255}});
    fill(tables.hair_colors, {{254, 219, 151, 255},
                              {230, 182, 80, 255},
                              {132, 81, 24, 255},
                              {99, 43, 26, 255},
                              {19, 19, 19, 255},
                              {80, 80, 78, 255},
                              {169, 169, 169, 255},
                              {188, 70, 34, 255}});
    fill(tables.clothing_colors, {{255, 255, 255, 255},
                                  {69, 69, 69, 255},
                                  {143, 0, 0, 255},
                                  {255, 127, 39, 255},
                                  {255, 231, 39, 255},
                                  {0, 158, 29, 255},
                                  {41, 173, 255, 255},
                                  {32, 51, 123, 255},
                                  {194, 195, 199, 255},
                                  {20, 20, 20, 255},
                                  {255, 0, 43, 255},
                                  {253, 165, 2, 255},
                                  {0, 226, 50, 255},
                                  {0, 131, 49, 255},
                                  {0, 89, 255, 255},
                                  {36, 60, 85, 255}});
    // The generator's palettes are indices into this array, for example 4 for the near-black entry
    // and 9 for the near-white one.
    tables.work_colors = {{{237, 216, 36, 255},
                           {204, 121, 60, 255},
                           {145, 39, 49, 255},
                           {59, 66, 104, 255},
                           {37, 39, 46, 255},
                           {120, 100, 67, 255},
                           {144, 117, 90, 255},
                           {193, 171, 148, 255},
                           {150, 94, 61, 255},
                           {235, 235, 235, 255},
                           {186, 212, 255, 255},
                           {73, 87, 63, 255},
                           {253, 105, 57, 255},
                           {255, 245, 0, 255},
                           {222, 4, 3, 255},
                           {5, 54, 177, 255}}};
    return tables;
}

// A mesh or style number: in binary reading, missing bytes give 0 rather than the old value.
template <typename T>
void serialise_number(vx_archive& archive, vx_xml_node* node, const char* name, T& value)
{
    // Has to come before the read: with 3 bytes left of the 4 needed, the value is already 0 and
    // an earlier one cannot survive. The order of the tests means the stream is asked for only in
    // binary reading.
    if (archive.is_binary() && !archive.is_writing() && archive.get_stream()->bytes_left() < sizeof(T))
    {
        value = 0;
    }
    // Decided at compile time, so the call for the other signedness is not compiled for T. Mesh
    // numbers take the signed path, styles the unsigned one.
    if constexpr (std::is_signed_v<T>)
    {
        archive.serialise_s32(node, name, value, 0);
    }
    else
    {
        archive.serialise_u32(node, name, value, 0);
    }
}

// Valid numbers are 0 to count - 1: with a count of 97, 96 stays while 97 and -1 become 0.
void keep_in_table(std::int32_t& mesh, std::int32_t count)
{
    if (mesh < 0 || mesh >= count)
    {
        mesh = 0;
    }
}

} // namespace

const c_character_appearance_tables& character_appearance_tables()
{
    // A function-local static: C++ builds it once even when several threads arrive together, and
    // callers share that object by reference.
    static const c_character_appearance_tables tables = build_tables();
    return tables;
}

c_character_visual_data c_character_visual_data::construct_player_default()
{
    c_character_visual_data look;
    // Comes before set_defaults, which reads the gender to choose hair, eyebrows and shirt style.
    look.is_male = true;
    look.set_defaults();
    return look;
}

// For a male the three styles are 0, so chest, arms and feet take the skin colour and the upper
// legs the trousers colour. For a female, chest_style 1 gives the chest the shirt colour instead.
void c_character_visual_data::set_defaults()
{
    const c_character_appearance_tables& tables = character_appearance_tables();
    color_skin = tables.skin_colors.at(0);
    color_shirt = tables.clothing_colors.at(8);
    color_trousers = tables.clothing_colors.at(0);
    color_shoes = tables.clothing_colors.at(9);
    leg_style = 0;
    feet_style = 0;
    color_mesh_hair = tables.hair_colors.at(0);
    color_mesh_hat = tables.clothing_colors.at(1);
    color_glasses = tables.clothing_colors.at(1);
    color_mesh_mask = tables.clothing_colors.at(1);
    color_mesh_clothing = tables.clothing_colors.at(1);
    hair_mesh = is_male ? 1 : 7;
    upper_mesh = is_male ? 1 : 0;
    chest_style = is_male ? 0 : 1;
    // Needs the three styles already set; called earlier, it would derive the parts from the
    // previous look's styles.
    update_part_colours();
    mid_mesh = 0;
    lower_mesh = 0;
    hat_mesh = 0;
    glasses_mesh = 0;
    mask_mesh = 0;
    clothing_mesh = 0;
    special_outfit_mesh = 0;
}

// Higher shirt styles cover more: 1 the chest, 2 also the belt, 3 the shoulders, 4 the arms.
// Shirt, trousers and shoe colours are not stored, so calling this after loading a look replaces
// the loaded part colours with ones derived from whatever those three hold.
void c_character_visual_data::update_part_colours()
{
    const std::uint32_t shirt = chest_style;
    const std::uint32_t legs = leg_style;
    const std::uint32_t feet = feet_style;
    color_chest = shirt != 0 ? color_shirt : color_skin;
    color_shoulders = shirt > 2 ? color_shirt : color_skin;
    color_arms = shirt > 3 ? color_shirt : color_skin;
    // High-waisted trousers win over the shirt: shirt 4 with legs 2 gives a belt in the trousers
    // colour, shirt 2 with legs 1 one in the shirt colour.
    if (shirt <= 1 && legs <= 1)
    {
        color_belt = color_skin;
    }
    else
    {
        color_belt = legs == 2 ? color_trousers : color_shirt;
    }
    color_legs_upper = color_trousers;
    // Legs 0 with feet 1 shows skin, legs 0 with feet 2 the shoe colour, legs 1 with feet 1 the
    // trousers colour.
    if (legs == 0 && feet <= 1)
    {
        color_legs_lower = color_skin;
    }
    else
    {
        color_legs_lower = feet == 2 ? color_shoes : color_trousers;
    }
    color_feet = feet == 0 ? color_skin : color_shoes;
}

// The styles are unsigned, so an upper bound is enough: chest_style 4 stays and 5 becomes 0. The
// part colours are not derived again here.
void c_character_visual_data::clear_values_outside_tables()
{
    keep_in_table(hair_mesh, character_hair_mesh_count);
    keep_in_table(upper_mesh, character_eyebrows_mesh_count);
    keep_in_table(mid_mesh, character_moustache_mesh_count);
    keep_in_table(lower_mesh, character_beard_mesh_count);
    keep_in_table(glasses_mesh, character_glasses_mesh_count);
    keep_in_table(mask_mesh, character_mask_mesh_count);
    keep_in_table(hat_mesh, character_hat_mesh_count);
    keep_in_table(hat_mesh_override, character_hat_mesh_count);
    keep_in_table(clothing_mesh, character_clothing_mesh_count);
    chest_style = chest_style > character_chest_style_max ? 0 : chest_style;
    leg_style = leg_style > character_leg_style_max ? 0 : leg_style;
    feet_style = feet_style > character_feet_style_max ? 0 : feet_style;
}

// The call order is the binary layout: gender at byte 0, colours from byte 1, numbers from byte
// 53, is_generated at 101 and hat_mesh_override at 102. It differs from the declaration order of
// the members.
void c_character_visual_data::serialise(const vx_serialise_context&, vx_archive& archive, vx_xml_node* node)
{
    archive.serialise_bool(node, "is_male", is_male, false);
    archive.serialise_color(node, "color_skin", color_skin, white);
    archive.serialise_color(node, "color_chest", color_chest, white);
    archive.serialise_color(node, "color_shoulders", color_shoulders, white);
    archive.serialise_color(node, "color_arms", color_arms, white);
    archive.serialise_color(node, "color_belt", color_belt, white);
    archive.serialise_color(node, "color_legs_upper", color_legs_upper, white);
    archive.serialise_color(node, "color_legs_lower", color_legs_lower, white);
    archive.serialise_color(node, "color_feet", color_feet, white);
    archive.serialise_color(node, "color_mesh_hat", color_mesh_hat, white);
    archive.serialise_color(node, "color_mesh_hair", color_mesh_hair, white);
    archive.serialise_color(node, "color_glasses", color_glasses, white);
    archive.serialise_color(node, "color_mesh_mask", color_mesh_mask, white);
    archive.serialise_color(node, "color_mesh_clothing", color_mesh_clothing, white);
    serialise_number(archive, node, "hair_mesh", hair_mesh);
    serialise_number(archive, node, "upper_mesh", upper_mesh);
    serialise_number(archive, node, "mid_mesh", mid_mesh);
    serialise_number(archive, node, "lower_mesh", lower_mesh);
    serialise_number(archive, node, "hat_mesh", hat_mesh);
    serialise_number(archive, node, "glasses_mesh", glasses_mesh);
    serialise_number(archive, node, "mask_mesh", mask_mesh);
    serialise_number(archive, node, "clothing_mesh", clothing_mesh);
    serialise_number(archive, node, "special_outfit_mesh", special_outfit_mesh);
    serialise_number(archive, node, "chest_style", chest_style);
    serialise_number(archive, node, "leg_style", leg_style);
    serialise_number(archive, node, "feet_style", feet_style);
    archive.serialise_bool(node, "is_generated", is_generated, false);
    serialise_number(archive, node, "hat_mesh_override", hat_mesh_override);
    // Follows the fields because reading may have just brought in a number outside the table. It
    // runs when writing too, so a write can also change the record.
    keep_in_table(clothing_mesh, character_clothing_mesh_count);
    keep_in_table(hat_mesh, character_hat_mesh_count);
}

void character_outfit_to_bytes(c_character_visual_data& record, vx_array<std::uint8_t>& out)
{
    vx_archive archive(e_archive_mode::binary, true);
    serialise_child_character_outfit(archive, vx_serialise_context{}, archive.root(), "", record);
    // The 106 bytes always fit the archive's limit.
    (void)archive.copy_output(out);
}

void character_outfit_from_bytes(c_character_visual_data& record, const vx_array<std::uint8_t>& bytes)
{
    vx_archive archive(e_archive_mode::binary, false);
    // When the input is refused, the record keeps its former values.
    if (archive.load_input(bytes))
    {
        serialise_child_character_outfit(archive, vx_serialise_context{}, archive.root(), "", record);
    }
}

// ---- part visibility

namespace
{
namespace look_sets = character_value_sets;

// The condition for drawing hats. The eyebrow, moustache and glasses predicates use it so that a
// hat that is not drawn hides nothing.
bool look_is_open(const c_character_visual_data& d)
{
    return !look_sets::hooded_clothing.contains(d.clothing_mesh) &&
           look_sets::plain_body_outfits.contains(d.special_outfit_mesh);
}

bool look_wears_pilot_helmet(const c_character_visual_data& d)
{
    return look_sets::pilot_helmets.contains(d.hat_mesh) ||
           look_sets::pilot_helmets.contains(d.hat_mesh_override);
}

} // namespace

bool c_character_visual_data::is_body_visible() const
{
    return look_sets::body_showing_garments.contains(clothing_mesh) &&
           look_sets::plain_body_outfits.contains(special_outfit_mesh);
}

// Garment 43 is drawn with outfit 19 and hidden with outfit 7; garment 1 is drawn with both.
bool c_character_visual_data::is_clothing_visible() const
{
    return look_sets::plain_body_outfits.contains(special_outfit_mesh) &&
           !(look_sets::bags.contains(clothing_mesh) &&
             look_sets::parachute_backpacks.contains(special_outfit_mesh));
}

bool c_character_visual_data::has_special_outfit() const
{
    return special_outfit_mesh != 0;
}

bool c_character_visual_data::is_hat_visible() const
{
    return look_is_open(*this);
}

// The override set leaves out 0, unlike the hat set: 0 is the default override, and including it
// would show hair under every hat. With no special outfit or garment, hat 2 with override 0 hides
// the hair and hat 2 with override 11 shows it.
bool c_character_visual_data::is_hair_visible() const
{
    return look_sets::head_showing_outfits.contains(special_outfit_mesh) &&
           !look_sets::head_covering_costumes.contains(clothing_mesh) &&
           (look_sets::scuba_outfits.contains(special_outfit_mesh) ||
            look_sets::hair_friendly_hats.contains(hat_mesh) ||
            look_sets::hair_friendly_override_hats.contains(hat_mesh_override));
}

// Glasses outside the allowed set hide the eyebrows, except under a drawn pilot helmet:
// is_glasses_visible drops the glasses then, so the eyebrows come back. The two helmet conditions
// have to stay equal.
bool c_character_visual_data::is_eyebrows_visible() const
{
    const bool open = look_is_open(*this);
    const bool hidden_by_hat = open && upper_mesh == 1 && look_sets::brow_hiding_hats.contains(hat_mesh);
    return !hidden_by_hat && look_sets::non_scuba_outfits.contains(special_outfit_mesh) &&
           !look_sets::skeleton_costumes.contains(clothing_mesh) &&
           (look_sets::brow_showing_glasses.contains(glasses_mesh) ||
            (open && look_wears_pilot_helmet(*this)));
}

bool c_character_visual_data::is_moustache_visible() const
{
    const bool open = look_is_open(*this);
    // A mask counts only with a plain-body outfit, since is_mask_visible hides it with the others.
    const bool masked = look_sets::plain_body_outfits.contains(special_outfit_mesh) && mask_mesh != 0;
    // Both slots have to hold a friendly hat. 0 is in that set, so an unused slot does not block
    // the moustache.
    const bool hat_in_way = !look_sets::moustache_friendly_hats.contains(hat_mesh) ||
                            !look_sets::moustache_friendly_hats.contains(hat_mesh_override);
    return look_sets::open_face_outfits.contains(special_outfit_mesh) &&
           !look_sets::skeleton_costumes.contains(clothing_mesh) && !masked && !(open && hat_in_way);
}

// Garment 5 passes the moustache test, being no skeleton costume, so the beard needs its own
// exclusion.
bool c_character_visual_data::is_beard_visible() const
{
    return clothing_mesh != 5 && is_moustache_visible();
}

bool c_character_visual_data::is_glasses_visible() const
{
    return look_sets::non_scuba_outfits.contains(special_outfit_mesh) &&
           !(look_is_open(*this) && look_wears_pilot_helmet(*this));
}

// A diving helmet hides the mask only when the garment has no hood, as under a hood the hat itself
// is not drawn. hat_mesh_override is not looked at.
bool c_character_visual_data::is_mask_visible() const
{
    return look_sets::plain_body_outfits.contains(special_outfit_mesh) &&
           !(!look_sets::hooded_clothing.contains(clothing_mesh) &&
             look_sets::diving_helmets.contains(hat_mesh));
}
