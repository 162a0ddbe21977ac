// The characters of the scene collector on a small scene: characters built in memory with a
// hand-made skeleton, a recording queue, and what reaches it.

#include "render/collector/collect_characters.h"

#include "definitions/inventory_item_table.h"
#include "engine/core/math/vx_mat.h"
#include "engine/core/math/vx_vec.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "game/states/c_game_render_assets.h"
#include "render/collector/collect_character_items.h"
#include "render/collector/mesh_batch_submission.h"
#include "render/definitions/component_definition_drawing.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/characters/skinned/anim_file_writer.h"
#include "world/objects/c_object_record.h"
#include "world/scene/c_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{

using character = c_scene_object_character;

// The skeleton: name, parent, offset from the parent.
struct fixture_bone
{
    const char* name;
    // Index of the parent in the same list, or -1 for the root.
    std::int32_t parent;
    vx_vec3 offset;
};
// Offsets add up along the parents, which gives the bind positions the tests expect: chest at y
// 1.3, head at 1.6, right hand at x -0.2 - 0.3 - 0.25 = -0.75 and y 1.5. Tests also use list
// positions directly (0 root, 3 head, 6 right hand, 11 left hand), so a bone inserted in the
// middle breaks them.
const std::vector<fixture_bone> skeleton{
    {"root", -1, {0.0f, 0.0f, 0.0f}},
    {"stomach", 0, {0.0f, 1.0f, 0.0f}},
    {"chest", 1, {0.0f, 0.3f, 0.0f}},
    {"head", 2, {0.0f, 0.3f, 0.0f}},
    {"right_shoulder", 2, {-0.2f, 0.2f, 0.0f}},
    {"right_elbow", 4, {-0.3f, 0.0f, 0.0f}},
    {"right_hand", 5, {-0.25f, 0.0f, 0.0f}},
    {"right_fingers", 6, {-0.1f, 0.0f, 0.0f}},
    {"right_fingers_2", 6, {-0.1f, 0.0f, 0.05f}},
    {"left_shoulder", 2, {0.2f, 0.2f, 0.0f}},
    {"left_elbow", 9, {0.3f, 0.0f, 0.0f}},
    {"left_hand", 10, {0.25f, 0.0f, 0.0f}},
    {"left_fingers", 11, {0.1f, 0.0f, 0.0f}},
};
// The order is that of character::named_bones, not of the skeleton. The right hand stands in it
// twice, at 1 and 7.
const char* const named_bone_names[character::named_bone_count]{
    "root",           "right_hand",  "head",       "chest",         "stomach",
    "right_shoulder", "right_elbow", "right_hand", "right_fingers", "right_fingers_2",
    "left_shoulder",  "left_elbow",  "left_hand",  "left_fingers"};

// The skeleton (or a chain of `bones` bones) with one opaque part and one clip without keys.
std::vector<std::uint8_t> body_file(std::uint32_t bones = 0)
{
    anim_mesh_description mesh;
    // A count of 0 picks the hand-made skeleton; any other count builds a straight chain with 0.1
    // between bones, for the bone limit test.
    const std::uint32_t count = bones != 0 ? bones : static_cast<std::uint32_t>(skeleton.size());
    for (std::uint32_t i = 0; i < count; ++i)
    {
        auto& bone = mesh.bones.emplace_back();
        bone.name = bones != 0 ? "bone_" + std::to_string(i) : skeleton[i].name;
        bone.translation = bones != 0 ? vx_vec3(0.0f, 0.1f, 0.0f) : skeleton[i].offset;
        // The mesh description wants children while the skeleton names parents, so each bone
        // searches the whole list for those that point back at it. In a chain the parent of bone c
        // is c - 1, which leaves bone 0 with none.
        for (std::uint32_t c = 0; c < count; ++c)
        {
            const std::int32_t parent = bones != 0 ? static_cast<std::int32_t>(c) - 1 : skeleton[c].parent;
            if (parent == static_cast<std::int32_t>(i))
                bone.children.push_back(c);
        }
    }
    auto& part = mesh.parts.emplace_back();
    part.name = "part";
    // Three vertices are enough for one triangle; the tests count entries and never look at the
    // shape.
    for (int v = 0; v < 3; ++v)
        anim_put_vertex(part.vertex_bytes, {float(v), 0, 0}, {255, 255, 255, 255}, {0, 1, 0}, {1, 0, 0, 0});
    part.indices = {0, 1, 2};
    mesh.clips.emplace_back().name = "idle";
    return anim_file_write(mesh);
}

// A failed assertion here leaves this helper only, not the test that called it, so the part then
// stays unmarked.
void load_part(c_character_part_mesh& part, const std::vector<std::uint8_t>& bytes, const char* name)
{
    std::string reason;
    ASSERT_TRUE(part.instance.build(nullptr, bytes, reason)) << reason;
    part.mark_loaded(vx_string(name));
}

// A one-part mesh of the asset set.
render_mesh_batch_handle fixture_mesh(std::uint32_t index_count = 0)
{
    // With the default index count of 0 the mesh still has one part to submit. The Geiger counter
    // test passes a real count because it checks how many indices are drawn.
    render_mesh_batch_handle mesh = vx_make_shared<render_mesh_batch>(vx_string("meshes/fixture.mesh"));
    mesh->parts.set_count(1);
    mesh->parts.at(0).bounds = {{-0.1, -0.1, -0.1}, {0.1, 0.1, 0.1}};
    mesh->parts.at(0).index_count = index_count;
    return mesh;
}

vx_mat4d at(double x, double y, double z)
{
    vx_mat4d m;
    m.set_translation({x, y, z});
    return m;
}

// The skeleton is posed in float, so positions are compared with a tolerance instead of exactly.
void expect_near(const vx_vec3d& got, const vx_vec3d& want, double tolerance = 1e-4)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

vx_vec3d position_of(const vx_mat4& m)
{
    return vx_vec3d_from_vec3(m.translation());
}

// Holds a scene without workers, an asset set and a queue. Tests add characters, call collect and
// read the queue; the scene and its characters keep their state from one collect to the next, as
// the tests of previous transforms need.
class CollectCharacters : public ::testing::Test
{
protected:
    void SetUp() override
    {
        queue = std::make_unique<c_render_queue>();
        assets = std::make_unique<c_game_render_assets>();
        // The inputs hold a plain pointer; the fixture owns the assets, so meshes put in later by
        // a test are seen by the next collect.
        inputs.assets = assets.get();
    }

    // A live character record at the position; player (char type 0) or not, local or not; body,
    // every worn part and its look loaded.
    character& add(const vx_vec3d& position, bool player = true, bool local = false)
    {
        c_object_record& record = scene->objects.create_character_record(
            at(position.x, position.y, position.z), {}, player ? 0 : 1);
        record.live_object = vx_make_owned<character>(&record, position, player ? 0 : 1);
        record.state = 4;
        // Counted before add_live, so each added character gets the next number and name plates
        // can be told apart.
        record.char_network_peer_id = static_cast<std::uint16_t>(10 + scene->objects.live_records().size());
        scene->objects.add_live(record);
        auto& c = *record.live_object->as_character();
        c.is_local_player = local ? 1 : 0;
        // The character keeps a plain pointer to its look. Holding the looks by unique_ptr keeps
        // their addresses fixed when the vector grows.
        looks.push_back(std::make_unique<c_character_visual_data>());
        looks.back()->is_male = true;
        c.visual_data = looks.back().get();
        // All parts are built from the same bytes, yet each has its own instance and so its own
        // geometry handle, which is how entries_of tells them apart.
        const std::vector<std::uint8_t> bytes = body_file();
        for (std::uint32_t p = 0; p < character::part_count; ++p)
            load_part(c.part_meshes[p], bytes, "part");
        // References are looked up by name in the body's skeleton, so the body must be loaded
        // before this loop.
        for (std::uint32_t i = 0; i < character::named_bone_count; ++i)
            c.named_bones[i] = c.part_meshes[character::part_body].add_bone_reference(named_bone_names[i]);
        return c;
    }
    static c_object_record& record_of(character& c) { return *c.owner_record; }

    // Each call starts with a new queue, so counts belong to one view only. Pointers and
    // references into the earlier queue are dead afterwards.
    void collect(std::uint32_t flags, const character_collect_options& options = {})
    {
        queue = std::make_unique<c_render_queue>();
        queue->view_flags = flags;
        render_collect_context ctx(inputs, *scene, *queue);
        // collect_characters is called directly, without the set-up of render_collect_scene, so
        // the gain is filled in by hand with the same 10 or 1.
        ctx.frame.gain = flags & view_flag_night_vision ? 10.0f : 1.0f;
        collect_characters(ctx, options);
    }

    // The opaque skinned entries drawn with this part's geometry.
    std::uint32_t entries_of(const character& c, std::uint32_t part) const
    {
        std::uint32_t n = 0;
        // An entry is matched by the address of the part's geometry handle, not by its content,
        // which is the same for all parts here.
        for (const auto& e : queue->opaque_anim_meshes)
            n += e.geometry == &c.part_meshes[part].instance.parts().at(0).handle ? 1 : 0;
        return n;
    }

    std::unique_ptr<c_scene> scene = std::make_unique<c_scene>(c_scene::without_workers);
    std::unique_ptr<c_render_queue> queue;
    std::unique_ptr<c_game_render_assets> assets;
    std::vector<std::unique_ptr<c_character_visual_data>> looks;
    render_collect_inputs inputs;
};

constexpr std::uint32_t world_view = view_flag_world;
// The character editor's view: no world flag, and only the viewer's own character.
constexpr std::uint32_t editor_view = view_flag_character_view | view_flag_own_character;

} // namespace

TEST(CharacterVisibility, RulesByViewAndCharacter)
{
    struct row
    {
        const char* what;
        std::uint32_t flags;
        // The four values are, in order: is a player, is the local one, is carried by the local
        // player, has its look set up.
        character_visibility c;
        bool drawn;
    };
    // Each row changes little from a neighbour, to pin one rule. The local character is hidden in
    // a plain world view but shown in the character view; being carried hides a character except
    // in the character view; the own-character flag leaves just the local one, and shows it even
    // before its look is set up.
    const row rows[] = {
        {"world: another player", world_view, {true, false, false, true}, true},
        {"world: an AI character", world_view, {false, false, false, true}, true},
        {"world: the local one in first person", world_view, {true, true, false, true}, false},
        {"no world flag: nobody else", 0, {true, false, false, true}, false},
        {"carried by the local player", world_view, {true, false, true, true}, false},
        {"carried, in the character view",
         world_view | view_flag_character_view,
         {false, false, true, true},
         true},
        {"character view: any player", view_flag_character_view, {true, false, false, true}, true},
        {"character view: the local one", view_flag_character_view, {true, true, false, true}, true},
        {"editor: the local one", editor_view, {true, true, false, true}, true},
        {"editor: another player", editor_view, {true, false, false, true}, false},
        {"editor: an AI character", editor_view, {false, false, false, true}, false},
        {"look not set up, world", world_view, {true, false, false, false}, false},
        {"look not set up, the local one in the editor", editor_view, {true, true, false, false}, true},
    };
    for (const row& r : rows)
    {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(character_is_drawn(render_view_flags{r.flags}, r.c), r.drawn);
    }
}

TEST(CharacterLook, GloveColourTable)
{
    struct row
    {
        std::int32_t outfit;
        std::int32_t jacket;
        bool jacket_loaded;
        render_rgba8 colour;
    };
    // The look's skin of (0xA0, 0x80, 0x50, 0xFF) packed with red in the lowest byte, as set in
    // the loop below.
    constexpr render_rgba8 skin = 0xFF5080A0u;
    // The outfit decides first, and an unknown one (7, 8, -1, 200) leaves the skin colour. A
    // loaded jacket from 17 to 22 overrides the outfit: 3 with 20 gives black, not 0xFF040607. A
    // jacket that is not loaded, or one without a glove colour such as 23, falls back to the
    // outfit.
    const row rows[] = {
        {0, 0, false, skin},         {2, 0, false, 0xFF000000u},  {5, 0, false, 0xFF000000u},
        {3, 0, false, 0xFF040607u},  {6, 0, false, 0xFF040607u},  {9, 0, false, 0xFF030303u},
        {10, 0, false, 0xFF030303u}, {11, 0, false, 0xFF272B33u}, {12, 0, false, 0xFF272B33u},
        {1, 0, false, 0xFF171717u},  {4, 0, false, 0xFF171717u},  {7, 0, false, skin},
        {8, 0, false, skin},         {-1, 0, false, skin},        {200, 0, false, skin},
        {0, 19, true, 0xFF000000u},  {3, 20, true, 0xFF000000u},  {0, 21, true, 0xFFF7F7F7u},
        {1, 22, true, 0xFFF7F7F7u},  {0, 17, true, 0xFF7AA69Fu},  {0, 18, true, 0xFF7AA69Fu},
        {3, 19, false, 0xFF040607u}, {3, 23, true, 0xFF040607u},
    };
    for (const row& r : rows)
    {
        SCOPED_TRACE(std::to_string(r.outfit) + "/" + std::to_string(r.jacket));
        c_character_visual_data look;
        look.color_skin = {0xA0, 0x80, 0x50, 0xFF};
        look.special_outfit_mesh = r.outfit;
        look.clothing_mesh = r.jacket;
        EXPECT_EQ(character_glove_colour(look, r.jacket_loaded), r.colour);
    }
}

TEST(CharacterItems, StrobePistolSlideAndSlotTable)
{
    // Lit for counter values 0 to 9, brightest at 5.
    for (std::int32_t c = -2; c < 14; ++c)
    {
        const float s = character_strobe_level(c);
        EXPECT_EQ(s > 0.0f, c >= 1 && c <= 9) << c;
        EXPECT_LE(s, character_strobe_level(5)) << c;
    }
    EXPECT_FLOAT_EQ(character_strobe_level(5), 1.0f);

    // Kick ticks left after a shot of the pistol (flash length 6): out and back home.
    struct row
    {
        float kick_ticks;
        bool ammunition;
        float offset;
    };
    // The travel is sin(sqrt(p) x pi) x 0.04, with p the share of the 6 ticks already gone. With 3
    // ticks left p is 0.5 and the offset about 0.032; with 6 or 0 left it is 0. Without ammunition
    // the slide ends at the full 0.04 instead of coming home, and a tick count that is not a
    // number is treated as that end.
    const row rows[] = {
        {6.0f, true, 0.0f},
        {3.0f, true, std::sin(std::sqrt(0.5f) * std::numbers::pi_v<float>) * 0.04f},
        {0.0f, true, 0.0f},
        {-4.0f, true, 0.0f},
        {0.0f, false, 0.04f},
        {5.0f, false, std::sin(std::sqrt(1.0f / 6.0f) * std::numbers::pi_v<float>) * 0.04f},
        {NAN, false, 0.04f},
    };
    for (const row& r : rows)
        EXPECT_NEAR(pistol_slide_offset(r.kick_ticks, r.ammunition), r.offset, 1e-6f) << r.kick_ticks;

    EXPECT_FLOAT_EQ(character_slot_placement(5).angle, 2.2f);
    EXPECT_FLOAT_EQ(character_slot_placement(8).offset.z, 0.11f);
    // Slots 10 and 0 have no place of their own and read the row of slot 1, so an odd slot number
    // never indexes outside the table.
    EXPECT_FLOAT_EQ(character_slot_placement(10).angle, character_slot_placement(1).angle);
    EXPECT_FLOAT_EQ(character_slot_placement(0).angle, character_slot_placement(1).angle);
}

TEST_F(CollectCharacters, TheCharacterEditorDrawsOnlyTheLocalCharacterWhole)
{
    character& local = add({0, 0, 0}, true, true);
    // Asks for the first person eye, which would shrink the head in other views; the editor has to
    // ignore it.
    local.eye_from_head = 1;
    character& other = add({5, 0, 0}, true);
    character& ai = add({9, 0, 0}, false);
    collect(editor_view);
    EXPECT_EQ(entries_of(local, character::part_body), 1u);
    EXPECT_EQ(entries_of(other, character::part_body), 0u);
    EXPECT_EQ(entries_of(ai, character::part_body), 0u);
    // A clip index of -1 means that no bone is shrunk.
    for (const auto& e : queue->opaque_anim_meshes)
        EXPECT_EQ(e.bone_clip_index, -1) << "no hidden head in the editor";
    // drawing_flags[0] records whether the character was drawn in this view, and it is written for
    // hidden ones as well.
    EXPECT_EQ(local.drawing_flags[0], 1);
    EXPECT_EQ(other.drawing_flags[0], 0);

    // In the character view without the own-character flag the local player in first person
    // shrinks its head.
    collect(view_flag_character_view);
    // Checked first, since the loop below would pass without testing anything if the body had no
    // entry.
    ASSERT_GT(entries_of(local, character::part_body), 0u);
    for (const auto& e : queue->opaque_anim_meshes)
    {
        if (e.geometry != &local.part_meshes[character::part_body].instance.parts().at(0).handle)
            continue;
        // 3 is the head's position in the skeleton list above, and 0.25 the weight the shrunken
        // head is drawn with.
        EXPECT_EQ(e.bone_clip_index, 3) << "the head bone";
        EXPECT_FLOAT_EQ(e.bone_clip_weight, 0.25f);
    }
}

TEST_F(CollectCharacters, RenderModesSilhouettesLampAndPlate)
{
    character& c = add({0, 0, 0});
    c_object_record& r = record_of(c);
    // Switches on the lamp that the spot light checks below count.
    r.is_flashlight = true;
    struct row
    {
        std::int32_t mode;
        bool flash;
        std::uint32_t body_entries;
        render_rgba8 colour;
        float opacity;
    };
    // Mode 1 draws normally and mode 2 as a black shape without light. Mode 3 is that same black
    // shape, but only while lightning flashes. Modes 0 and 7 draw no body, even in a flash.
    const row rows[] = {
        {1, false, 1, 0xFFFFFFFFu, 0.98f},
        {2, false, 1, 0xFF000000u, 0.0f},
        {3, false, 0, 0, 0},
        {3, true, 1, 0xFF000000u, 0.0f},
        {0, false, 0, 0, 0},
        {7, true, 0, 0, 0},
    };
    for (const row& w : rows)
    {
        SCOPED_TRACE(std::to_string(w.mode) + (w.flash ? " in a flash" : ""));
        r.char_render_mode = w.mode;
        scene->lightning.active = w.flash;
        // A counter of 3 lies inside the flash; one equal to flash_length counts as past it.
        scene->lightning.flash_counter = w.flash ? 3 : scene->lightning.flash_length;
        collect(world_view);
        ASSERT_EQ(entries_of(c, character::part_body), w.body_entries);
        for (const auto& e : queue->opaque_anim_meshes)
        {
            EXPECT_EQ(e.override_color[0], w.colour);
            EXPECT_FLOAT_EQ(e.light_factor, w.opacity);
        }
        // Name plate and lamp whatever the mode.
        ASSERT_EQ(queue->name_plates.size(), 1u);
        EXPECT_EQ(queue->name_plates.at(0).peer_id, r.char_network_peer_id);
        EXPECT_EQ(queue->spot_lights.size(), 1u);
    }
    // Hidden by the view: no plate, but the lamp still lights.
    collect(0);
    EXPECT_EQ(queue->name_plates.size(), 0u);
    EXPECT_EQ(queue->spot_lights.size(), 1u);
    EXPECT_EQ(c.drawing_flags[0], 0);
}

TEST_F(CollectCharacters, OutfitTableRows)
{
    character& c = add({0, 0, 0});
    c_character_visual_data& look = *c.visual_data;
    struct row
    {
        const char* what;
        std::int32_t clothing, outfit, hat_override;
        // The part indices expected to reach the queue, in any order.
        std::vector<std::uint32_t> parts;
    };
    using p = character;
    // An outfit replaces the body, jacket and hat with one part. An override hat swaps the normal
    // hat for another part: the bare numbers 0, 1 and 2 are those helmet and headset parts. Some
    // also hide what they cover, as the pilot helmet does the glasses. A hooded jacket (13) takes
    // away the body and hair. The unknown hat 40 draws no hat at all and hides the moustache and
    // beard.
    const row rows[] = {
        {"plain look",
         0,
         0,
         0,
         {p::part_body, p::part_jacket, p::part_hat, p::part_glasses, p::part_mask, p::part_hair,
          p::part_eyebrows, p::part_moustache, p::part_beard}},
        {"hazmat outfit with its hood",
         0,
         11,
         0,
         {p::part_outfit, p::part_gas_mask, p::part_glasses, p::part_eyebrows}},
        {"scuba outfit", 0, 3, 0, {p::part_outfit, p::part_hair, p::part_moustache, p::part_beard}},
        {"seat headset",
         0,
         0,
         11,
         {p::part_body, p::part_jacket, 1, p::part_glasses, p::part_mask, p::part_hair, p::part_eyebrows,
          p::part_moustache, p::part_beard}},
        {"seat pilot helmet",
         0,
         0,
         12,
         {p::part_body, p::part_jacket, 0, p::part_mask, p::part_hair, p::part_eyebrows, p::part_moustache,
          p::part_beard}},
        {"helicopter helmet under a hood",
         13,
         0,
         58,
         {p::part_jacket, 2, p::part_glasses, p::part_mask, p::part_eyebrows, p::part_moustache,
          p::part_beard}},
        {"unknown override hat hides the moustache",
         0,
         0,
         40,
         {p::part_body, p::part_jacket, p::part_glasses, p::part_mask, p::part_hair, p::part_eyebrows}},
    };
    for (const row& w : rows)
    {
        SCOPED_TRACE(w.what);
        look.clothing_mesh = w.clothing;
        look.special_outfit_mesh = w.outfit;
        look.hat_mesh_override = w.hat_override;
        collect(world_view);
        // Gathered in rising part order, so the wanted list is sorted before the two are compared.
        std::vector<std::uint32_t> drawn;
        for (std::uint32_t part = 0; part < character::part_count; ++part)
        {
            if (entries_of(c, part) != 0)
                drawn.push_back(part);
        }
        std::vector<std::uint32_t> want = w.parts;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(drawn, want);
        // None of the rows uses a glowing jacket, so an additive entry here would be a stray one.
        EXPECT_EQ(queue->additive_anim_meshes.size(), 0u);
    }

    // Jacket glow: steady for kinds 19 and 20, pulsing for 5 and 13 only in the seasonal event.
    look.special_outfit_mesh = 0;
    look.hat_mesh_override = 0;
    // Kind 19 glows at a fixed 0.5 with the default options, so it needs neither the event nor a
    // clock.
    look.clothing_mesh = 19;
    collect(world_view);
    ASSERT_EQ(queue->additive_anim_meshes.size(), 1u);
    EXPECT_FLOAT_EQ(queue->additive_anim_meshes.at(0).intensity, 0.5f);
    look.clothing_mesh = 13;
    // The same jacket is tried twice, first without the event flag and then with it, so the flag
    // alone makes the difference.
    collect(world_view, {0, 1000});
    EXPECT_EQ(queue->additive_anim_meshes.size(), 0u);
    collect(world_view, {seasonal_flag_halloween, 1000});
    ASSERT_EQ(queue->additive_anim_meshes.size(), 1u);
    // A clock of 1000 enters the pulse as sin(1.0): (0.841 + 1) / 2 is about 0.921, and its fourth
    // power about 0.72.
    EXPECT_NEAR(queue->additive_anim_meshes.at(0).intensity, std::pow((std::sin(1.0) + 1.0) / 2.0, 4.0),
                1e-5);
}

// Checks the matrices a collect leaves on the character for others to read: attach_matrices holds
// the right hand, head, chest and right shoulder at 0 to 3, and bone_matrices follows the
// skeleton's order.
TEST_F(CollectCharacters, NormalAndRagdollPosesAreWrittenBack)
{
    character& c = add({0, 0, 0});
    collect(world_view);
    // Bind pose: the right hand's world matrix, in the body's frame.
    expect_near(position_of(c.attach_matrices[0]), {-0.75, 1.5, 0.0});
    expect_near(position_of(c.attach_matrices[1]), {0.0, 1.6, 0.0});
    expect_near(position_of(c.attach_matrices[2]), {0.0, 1.3, 0.0});
    expect_near(position_of(c.attach_matrices[3]), {-0.2, 1.5, 0.0});
    expect_near(position_of(c.bone_matrices[6]), {-0.75, 1.5, 0.0});

    // A ragdoll: the root follows its body, the rest hang on it at their binds; a record naming a
    // bone past the skeleton is skipped.
    vx_physics_scene_object root_body({3.0, 1.0, 2.0}, 1.0f, 0, 0);
    vx_physics_scene_object stray({0.0, 0.0, 0.0}, 1.0f, 0, 0);
    character_ragdoll_bone root;
    root.body = &root_body;
    root.bone = 0;
    c.ragdoll_bones.push_back(root);
    character_ragdoll_bone past;
    past.body = &stray;
    // The skeleton has 13 bones, so index 99 would write outside the pose if it were not skipped.
    past.bone = 99;
    c.ragdoll_bones.push_back(past);
    collect(world_view);
    // The stored matrices are in the character's frame, so they pass through its world transform
    // before being compared with the physics body.
    const vx_mat4d drawn = c.get_world_transform(false, false);
    expect_near(drawn.transform_point(position_of(c.bone_matrices[0])), {3.0, 1.0, 2.0});
    // The head hangs 1.6 above the root in the bind pose: 1.0 + 1.6 = 2.6.
    expect_near(drawn.transform_point(position_of(c.attach_matrices[1])), {3.0, 2.6, 2.0});
    // The previous right hand is the one of the last posed frame.
    expect_near(position_of(c.attach_matrices[4]), position_of(c.attach_matrices[0]));
    // The records point at bodies on this test's stack, while the character lives on in the
    // fixture's scene, so they are dropped before the bodies go.
    c.ragdoll_bones.destroy();
}

// Poses two characters in one view. If the entries shared one working palette instead of keeping
// their own, the first would show the pose of the second.
TEST_F(CollectCharacters, EachEntryKeepsItsOwnPalette)
{
    character& first = add({0, 0, 0});
    character& second = add({4, 0, 0});
    // Six units along x from the character it drives, so its root cannot end up at the character's
    // own origin.
    vx_physics_scene_object body({10.0, 0.0, 0.0}, 1.0f, 0, 0);
    character_ragdoll_bone root;
    root.body = &body;
    second.ragdoll_bones.push_back(root);
    collect(world_view);
    const auto palette_of = [&](const character& c) -> const render_bone_palette&
    {
        for (const auto& e : queue->opaque_anim_meshes)
        {
            if (e.geometry == &c.part_meshes[character::part_body].instance.parts().at(0).handle)
                return e.bone_palette;
        }
        // The lambda returns a reference, so it cannot use a fatal assertion. It reports the
        // failure and hands back the first entry to have something valid to return.
        ADD_FAILURE();
        return queue->opaque_anim_meshes.at(0).bone_palette;
    };
    // One matrix for each bone of the skeleton.
    ASSERT_EQ(palette_of(first).size(), skeleton.size());
    // The first body's palette is its bind pose, not the ragdoll posed after it.
    EXPECT_FLOAT_EQ(palette_of(first).at(0).translation().x, 0.0f);
    // Only the difference from 0 matters here; the exact ragdoll position is covered by the pose
    // test.
    EXPECT_NE(palette_of(second).at(0).translation().x, 0.0f);
    // Dropped before the body on the stack goes out of scope, as the record points at it.
    second.ragdoll_bones.destroy();
}

// Tries both sides of the limit. Above it the whole character is left out, worn parts included,
// yet its name plate and lamp still work because they do not need a pose.
TEST_F(CollectCharacters, ABodyOfMoreThan64BonesIsNotPosed)
{
    character& c = add({0, 0, 0});
    // Replaces the body that add loaded. The chain's bones have other names than the named bones,
    // so this also covers a body without hands or a head.
    load_part(c.part_meshes[character::part_body], body_file(65), "long");
    record_of(c).is_flashlight = true;
    collect(world_view);
    EXPECT_EQ(queue->opaque_anim_meshes.size(), 0u);
    EXPECT_EQ(queue->name_plates.size(), 1u);
    EXPECT_EQ(queue->spot_lights.size(), 1u);
    // 64 bones pose.
    load_part(c.part_meshes[character::part_body], body_file(64), "long");
    collect(world_view);
    EXPECT_GT(queue->opaque_anim_meshes.size(), 0u);
}

TEST_F(CollectCharacters, FirstSeenHasPreviousEqualToCurrent)
{
    character& c = add({0, 0, 0});
    // A stale previous transform, far away. If it were used for a character not drawn last frame,
    // the first frame would show a motion of some 70 units.
    c.transform_previous = at(50, 0, 50);
    collect(world_view);
    ASSERT_EQ(queue->name_plates.size(), 1u);
    // Compared exactly: the previous value has to be the current one, not just near it.
    EXPECT_EQ(queue->name_plates.at(0).position, queue->name_plates.at(0).position_prev);
    ASSERT_FALSE(queue->opaque_anim_meshes.empty());
    EXPECT_EQ(queue->opaque_anim_meshes.at(0).transform, queue->opaque_anim_meshes.at(0).transform_prev);
    // Copied by value, since the next collect replaces the queue it comes from.
    const vx_vec3d first = queue->name_plates.at(0).position;

    // Drawn last frame: the previous position is the one drawn then.
    c.transform.set_translation({1.0, 0.0, 0.0});
    collect(world_view);
    EXPECT_EQ(queue->name_plates.at(0).position_prev, first);
    EXPECT_NEAR(queue->name_plates.at(0).position.x, first.x + 1.0, 1e-9);

    // A frozen view writes nothing back but the drawn flag.
    const vx_mat4d kept = c.transform_previous;
    c.transform.set_translation({2.0, 0.0, 0.0});
    collect(world_view | view_flag_frozen);
    EXPECT_EQ(c.transform_previous, kept);
}

// Fills the slots with a mix of items that may hang on the body and some that may not, then
// compares the late opaque entries with the slot placements.
TEST_F(CollectCharacters, CarriedItemsHangAtTheirSlots)
{
    character& c = add({0, 0, 0});
    c_object_record& r = record_of(c);
    // A large item in slot 1, small items in 2..9, the outfit in 10, ore in 3, a bad type in 4.
    std::int32_t small = 0;
    std::int32_t large = 0;
    std::int32_t outfit = 0;
    // Finds the first item of each category in the table instead of fixing its number, so changes
    // to the table do not break the test. Types 28 and 23 are passed over for the small one
    // because they have handling of their own.
    for (std::int32_t t = 1; t < inventory_item_count; ++t)
    {
        const std::uint32_t category = inventory_item_get_definition(t).category;
        small = small == 0 && category == item_category_small && t != 28 && t != 23 ? t : small;
        large = large == 0 && category == item_category_large ? t : large;
        outfit = outfit == 0 && category == item_category_outfit ? t : outfit;
    }
    // A type of 0 would mean that the table has no such item, and the rest of the test would then
    // prove nothing.
    ASSERT_NE(small, 0);
    ASSERT_NE(large, 0);
    assets->meshes_item_stowed[static_cast<std::size_t>(small)] = fixture_mesh();
    assets->meshes_item_stowed[static_cast<std::size_t>(large)] = fixture_mesh();
    // The outfit and the ore get meshes too, so that their absence from the queue comes from the
    // slot rules and not from an empty mesh.
    assets->meshes_item_stowed[static_cast<std::size_t>(outfit)] = fixture_mesh();
    assets->meshes_resource_items[0] = fixture_mesh();
    auto& slots = r.inventory_data.slots;
    slots[1] = c_inventory_slot::construct_item(large);
    for (std::uint32_t n = 2; n <= 9; ++n)
        slots[n] = c_inventory_slot::construct_item(small);
    slots[3] = c_inventory_slot::construct_item(28);
    // A type outside the item table has to be skipped without being looked up.
    slots[4] = c_inventory_slot::construct_item(500);
    slots[10] = c_inventory_slot::construct_item(outfit);
    // No slot from 1 to 10 is in the hand, so a stowed item is not left out for being held and no
    // held mesh is added to the count.
    r.inventory_data.active_index = 0;
    collect(world_view);
    // Slots 3, 4 and 10 add nothing. The count is a fatal check because the fixed indices below
    // depend on it.
    ASSERT_EQ(queue->opaque_meshes_late.size(), 7u) << "slots 1, 2 and 5 to 9";

    const vx_mat4d drawn = c.get_world_transform(false, false);
    // Slot 1 hangs from the chest at 1.3 above the origin, the others from the root. The slot's
    // offset is added in the character's frame and then taken to the world.
    const auto expected = [&](std::uint32_t n, bool chest)
    {
        const character_slot_place& place = character_slot_placement(n);
        const vx_vec3d bone = chest ? vx_vec3d(0.0, 1.3, 0.0) : vx_vec3d(0.0, 0.0, 0.0);
        return drawn.transform_point(bone + vx_vec3d_from_vec3(place.offset));
    };
    expect_near(position_of(queue->opaque_meshes_late.at(0).transform), expected(1, true));
    expect_near(position_of(queue->opaque_meshes_late.at(1).transform), expected(2, false));
    // Entries follow the slots in order with the gaps closed up, so entry 2 is slot 5 and entry 6
    // is slot 9.
    expect_near(position_of(queue->opaque_meshes_late.at(2).transform), expected(5, false));
    expect_near(position_of(queue->opaque_meshes_late.at(6).transform), expected(9, false));
    // Slot 1 turns about z by 0.5, slot 9 about y by 2.8 (in the body's frame).
    const vx_mat3 body = drawn.to_mat3();
    // The inverse of the body's rotation leaves just the slot's own turn. For a turn about z the
    // first column is (cos, sin, 0), and about y it is (cos, 0, -sin), so one component is enough
    // to tell the axis and the direction.
    const vx_mat3 chest_turn = body.inverse() * queue->opaque_meshes_late.at(0).transform.to_mat3();
    EXPECT_NEAR(chest_turn.column(0).y, std::sin(0.5f), 1e-5f);
    const vx_mat3 hip_turn = body.inverse() * queue->opaque_meshes_late.at(6).transform.to_mat3();
    EXPECT_NEAR(hip_turn.column(0).z, -std::sin(2.8f), 1e-5f);
}

TEST_F(CollectCharacters, HeldItemsAndTheirEffects)
{
    character& c = add({0, 0, 0});
    c_object_record& r = record_of(c);
    auto& slots = r.inventory_data.slots;
    r.inventory_data.active_index = 2;
    // Puts an item into slot 2, the active one, and gives its type a held mesh. The uses mean
    // different things by item: the reading of the Geiger counter, the ammunition of the pistol.
    const auto hold = [&](std::int32_t type, bool in_use, std::int32_t uses = 0)
    {
        slots[2] = c_inventory_slot::construct_item(type);
        slots[2].is_active = in_use;
        slots[2].uses = uses;
        assets->meshes_item_held[static_cast<std::size_t>(type)] = fixture_mesh();
    };
    const vx_mat4d drawn = c.get_world_transform(false, false);
    // The right hand of the bind pose, (-0.75, 1.5, 0), taken to the world. With clips that have
    // no keys it stays there for the whole test.
    const vx_mat4d hand = vx_mat4d::product(drawn, at(-0.75, 1.5, 0.0));

    // The item at the hand offset of a male character.
    hold(15, false);
    collect(world_view);
    ASSERT_EQ(queue->opaque_meshes_late.size(), 1u);
    const inventory_item_info& flashlight = inventory_item_get_definition(15);
    // The item's offset is given in the hand's frame, so the hand's matrix carries it to the
    // world.
    expect_near(position_of(queue->opaque_meshes_late.at(0).transform),
                hand.transform_point(vx_vec3d_from_vec3(flashlight.model_offset)));

    // A strobe lights for the record's counter values 0 to 9; the infrared one only with night
    // vision.
    struct strobe_row
    {
        std::int32_t type;
        bool in_use;
        std::int32_t counter;
        std::uint32_t flags;
        std::uint32_t lights;
    };
    // The rows around 9 and 10 fix the end of the pulse, and counter 0 adds no light because its
    // level is 0. A strobe that is not in use stays dark whatever the counter says.
    const strobe_row strobes[] = {
        {23, true, 5, world_view, 1},
        {23, true, 9, world_view, 1},
        {23, true, 10, world_view, 0},
        {23, true, 0, world_view, 0},
        {23, false, 5, world_view, 0},
        {24, true, 5, world_view, 0},
        {24, true, 5, world_view | view_flag_night_vision, 1},
    };
    for (const strobe_row& s : strobes)
    {
        SCOPED_TRACE(std::to_string(s.type) + "/" + std::to_string(s.counter));
        hold(s.type, s.in_use);
        // The counter repeats, and 120 ticks bring it back to its start, so 120 + 5 reads as 5.
        r.time_alive = 120 + s.counter;
        collect(s.flags);
        ASSERT_EQ(queue->omni_lights.size(), s.lights);
        // The radius follows the level: the full 30 at counter 5 and less on either side.
        if (s.lights != 0)
            EXPECT_NEAR(queue->omni_lights.at(0).radius, 30.0f * character_strobe_level(s.counter), 1e-5f);
    }

    // Geiger counter: the screen shows 12 indices a level, held to the mesh's count; the level
    // comes from the slot's uses, so any value from a peer stays inside.
    assets->mesh_geiger_screen = fixture_mesh(36);
    assets->mesh_geiger_dial = fixture_mesh();
    struct geiger_row
    {
        std::int32_t uses;
        bool in_use;
        std::int32_t index_count;
    };
    // Two uses show 2 x 12 = 24 indices. Five would ask for 60 and get the mesh's 36, as does 200.
    // An index count of -1 marks the rows where no screen is drawn: a negative reading and a
    // counter that is switched off.
    const geiger_row geigers[] = {
        {2, true, 24}, {5, true, 36}, {200, true, 36}, {-3, true, -1}, {3, false, -1}};
    for (const geiger_row& g : geigers)
    {
        SCOPED_TRACE(g.uses);
        hold(30, g.in_use, g.uses);
        collect(world_view);
        if (g.index_count < 0)
        {
            EXPECT_EQ(queue->additive_meshes.size(), 0u);
            continue;
        }
        ASSERT_EQ(queue->additive_meshes.size(), 1u);
        EXPECT_EQ(queue->additive_meshes.at(0).index_count, static_cast<std::uint32_t>(g.index_count));
    }

    // Pistol: muzzle flash and its light while the kick is fresh; the slide holds back empty.
    assets->mesh_fx_muzzle_flash = fixture_mesh();
    assets->mesh_pistol_slide = fixture_mesh();
    // Five uses are five rounds, so the slide is free to come home.
    hold(35, false, 5);
    // The full flash length, which is the moment of the shot.
    c.kick_ticks = 6;
    collect(world_view);
    EXPECT_EQ(queue->additive_meshes.size(), 1u);
    EXPECT_EQ(queue->omni_lights.size(), 1u);
    c.kick_ticks = 0;
    collect(world_view);
    EXPECT_EQ(queue->additive_meshes.size(), 0u);
    EXPECT_EQ(queue->omni_lights.size(), 0u);
    // The pistol comes first and its slide second; travel below relies on this order.
    ASSERT_EQ(queue->opaque_meshes_late.size(), 2u) << "pistol and slide";
    // The slide's travel: how far its transform lies from the pistol's.
    const auto travel = [&]
    {
        return (queue->opaque_meshes_late.at(1).transform.translation() -
                queue->opaque_meshes_late.at(0).transform.translation())
            .length();
    };
    EXPECT_NEAR(travel(), 0.0f, 1e-5f) << "home once the kick is over";
    // Same kick state as before and only the rounds are gone, so the 0.04 comes from the empty
    // pistol alone.
    hold(35, false, 0);
    collect(world_view);
    EXPECT_NEAR(travel(), 0.04f, 1e-5f) << "held back without ammunition";
}

TEST_F(CollectCharacters, TheLampBlinksAndFollowsTheHand)
{
    character& c = add({0, 0, 0});
    record_of(c).is_flashlight = true;
    // Rising blink counter: on at 0, blinking with growing gaps, off for good past 300.
    std::uint32_t lit = 0;
    // Compares the lamp with flash_pattern_on at each counter value. That alone would also pass
    // with a pattern that is never on, so the checks for darkness past 300 and for more than 60
    // lit frames pin the pattern itself.
    for (std::uint32_t counter = 0; counter < 400; ++counter)
    {
        c.lamp_blink_counter = counter;
        collect(world_view);
        EXPECT_EQ(queue->spot_lights.size(), flash_pattern_on(counter) ? 1u : 0u) << counter;
        // drawing_flags[1] is the lamp's counterpart of the drawn flag: it records whether the
        // lamp was lit in this view.
        EXPECT_EQ(c.drawing_flags[1], flash_pattern_on(counter) ? 1 : 0);
        lit += static_cast<std::uint32_t>(queue->spot_lights.size());
        if (counter > 300)
            EXPECT_EQ(queue->spot_lights.size(), 0u) << counter;
    }
    EXPECT_GT(lit, 60u);

    c.lamp_blink_counter = 0;
    // Makes the lamp look as if it had been off in the last frame; otherwise a previous transform
    // could be carried over.
    c.drawing_flags[1] = 0;
    collect(world_view | view_flag_night_vision);
    ASSERT_EQ(queue->spot_lights.size(), 1u);
    const auto& spot = queue->spot_lights.at(0);
    // Lit after being off: previous = current; night vision gain on the colour.
    EXPECT_EQ(spot.transform, spot.transform_prev);
    // The colour is scaled by the night vision gain of 10, so these are 0.195 and 0.15 in a normal
    // view.
    EXPECT_NEAR(spot.color.x, 1.95f, 1e-5f);
    EXPECT_NEAR(spot.color.z, 1.5f, 1e-5f);
    EXPECT_EQ(spot.volumetric, 1) << "not the local player's";
    // Each lamp casts its shadows into the render target of its own character.
    EXPECT_EQ(spot.shadow_target, &c.render_target);
    EXPECT_FLOAT_EQ(spot.range, 150.0f);
    // The lamp sits at the hand light (the hand with nothing held), moved along its axes.
    vx_mat4d hand_light = c.view_transforms[0];
    // 0.15 forward along the hand light's z and 0.03 back along its x and y.
    const vx_vec3d lamp = hand_light.translation() + hand_light.column3(2) * 0.15 -
                          hand_light.column3(0) * 0.03 - hand_light.column3(1) * 0.03;
    collect(world_view);
    expect_near(position_of(queue->spot_lights.at(0).transform), lamp);

    // A character hidden by its render mode still carries its lamp along.
    record_of(c).char_render_mode = 0;
    c.transform.set_translation({5.0, 0.0, 0.0});
    collect(world_view);
    ASSERT_EQ(queue->spot_lights.size(), 1u);
    EXPECT_EQ(queue->opaque_anim_meshes.size(), 0u);
    expect_near(position_of(queue->spot_lights.at(0).transform), lamp + vx_vec3d(5.0, 0.0, 0.0));

    // The editor scene has no lamps, and clears the flag.
    inputs.editor_scene = true;
    collect(world_view);
    EXPECT_EQ(queue->spot_lights.size(), 0u);
    EXPECT_EQ(c.drawing_flags[1], 0);
}

// Checks which first-person style hand mesh goes with the held item, for both genders, and which
// colour it is given.
TEST_F(CollectCharacters, HandsByItemGenderAndGloves)
{
    character& c = add({0, 0, 0});
    c_object_record& r = record_of(c);
    const std::vector<std::uint8_t> bytes = body_file();
    std::string reason;
    // Hands are built for these three types only; type 0 holds the plain hands that other cases
    // fall back to.
    for (const std::size_t type : {std::size_t{0}, std::size_t{15}, std::size_t{22}})
    {
        ASSERT_TRUE(assets->anims_hands_male[type].build(nullptr, bytes, reason)) << reason;
        ASSERT_TRUE(assets->anims_hands_female[type].build(nullptr, bytes, reason)) << reason;
    }
    // Null when these hands were not drawn. The pointer leads into the current queue and dies with
    // the next collect.
    const auto hands_drawn =
        [&](const c_skinned_mesh_instance& hands) -> const c_render_queue::skinned_mesh_entry*
    {
        for (const auto& e : queue->opaque_anim_meshes)
        {
            if (e.geometry == &hands.parts().at(0).handle)
                return &e;
        }
        return nullptr;
    };
    struct row
    {
        const char* what;
        std::int32_t type;
        bool in_use;
        bool suppressed;
        bool male;
        std::size_t hands;
    };
    // A rope has its own hands only while in use, and a suppressed item loses them. Type 300 has
    // to end at the plain hands without being used as an index.
    const row rows[] = {
        {"flashlight", 15, false, false, true, 15},
        {"female flashlight", 15, false, false, false, 15},
        {"slack rope", 22, false, false, true, 0},
        {"rope in use", 22, true, false, true, 22},
        {"suppressed flashlight", 15, false, true, true, 0},
        {"type outside the table", 300, true, false, true, 0},
    };
    c_character_visual_data& look = *c.visual_data;
    look.color_skin = {10, 20, 30, 255};
    // Outfit 4 has gloves of colour 0xFF171717, as in the glove table test. The skin set above is
    // different, so a hand drawn in skin colour would be noticed.
    look.special_outfit_mesh = 4;
    for (const row& w : rows)
    {
        SCOPED_TRACE(w.what);
        r.inventory_data.active_index = 2;
        r.inventory_data.slots[2] = c_inventory_slot::construct_item(w.type);
        r.inventory_data.slots[2].is_active = w.in_use;
        r.inventory_data.slots[2].is_surpressed = w.suppressed;
        look.is_male = w.male;
        collect(world_view);
        const auto& set = w.male ? assets->anims_hands_male : assets->anims_hands_female;
        const c_render_queue::skinned_mesh_entry* hands = hands_drawn(set[w.hands]);
        ASSERT_NE(hands, nullptr);
        // The parachute outfit's gloves, drawn with the entry flag.
        EXPECT_EQ(hands->override_color[0], 0xFF171717u);
        // Marks the override colour as one to be applied, not just stored.
        EXPECT_EQ(hands->is_force_color, 1);
        EXPECT_EQ(hands->bone_clip_index, -1);
    }
}

TEST_F(CollectCharacters, TheCanopyScalesAboutItsHangingPoint)
{
    character& c = add({0, 0, 0});
    c_object_record& r = record_of(c);
    // Null while the canopy is not in the queue, which is how the packed state is checked.
    const auto canopy = [&]() -> const c_render_queue::skinned_mesh_entry*
    {
        for (const auto& e : queue->opaque_anim_meshes)
        {
            if (e.geometry == &c.part_meshes[character::part_parachute].instance.parts().at(0).handle)
                return &e;
        }
        return nullptr;
    };
    collect(world_view);
    EXPECT_EQ(canopy(), nullptr) << "packed";
    r.is_parachute_open = true;
    r.is_parachute_active = true;
    // Gives the scales 0.5, 1, 1 and 0. The last one still has to produce an entry, only of no
    // size.
    for (const float factor : {0.5f, 1.0f, 7.0f, NAN})
    {
        SCOPED_TRACE(factor);
        r.parachute_factor = factor;
        collect(world_view);
        const c_render_queue::skinned_mesh_entry* entry = canopy();
        ASSERT_NE(entry, nullptr);
        // A record's factor from a peer is held to 0..1 (not a number: 0).
        const float s = std::isfinite(factor) ? std::min(factor, 1.0f) : 0.0f;
        const vx_mat4d drawn = c.get_world_transform(false, false);
        // The hanging point (0, 0.25, 0) stays; (0, 1.25, 0) moves to s of the way.
        expect_near(drawn.inverse().transform_point(position_of(entry->transform)),
                    {0.0, 0.25 * (1.0 - s), 0.0});
        // The length of an axis of the transform is its scale, so this catches a canopy that moves
        // without shrinking.
        EXPECT_NEAR(entry->transform.column3(1).length(), s, 1e-5f);
    }
}

TEST_F(CollectCharacters, TheHoldPoseTurnsTheArmsToTheirTargets)
{
    character& c = add({0, 0, 0});
    // Shoulder targets turned a quarter about z: the arm hangs down from the shoulder.
    const auto turned = [](const vx_vec3& bind, float angle)
    {
        vx_mat4 m;
        m.set_rotation(vx_mat3_rotation_z(angle));
        m.set_translation(bind);
        return m;
    };
    const float quarter = std::numbers::pi_v<float> / 2.0f;
    // The right arm points along -x in the bind pose, and a quarter turn about z takes that to -y.
    // The left arm points along +x and needs the opposite sign to hang down as well. Elbow and
    // hand keep a turn of 0.
    c.arm_right.joint_matrices = {turned({-0.2f, 0.2f, 0.0f}, quarter), turned({-0.3f, 0.0f, 0.0f}, 0.0f),
                                  turned({-0.25f, 0.0f, 0.0f}, 0.0f)};
    c.arm_left.joint_matrices = {turned({0.2f, 0.2f, 0.0f}, -quarter), turned({0.3f, 0.0f, 0.0f}, 0.0f),
                                 turned({0.25f, 0.0f, 0.0f}, 0.0f)};
    struct row
    {
        float weight;
        bool two_handed;
        vx_vec3d right_hand;
        vx_vec3d left_hand;
    };
    // The arm from shoulder to hand is 0.3 + 0.25 = 0.55 long. At 45 degrees it reaches 0.55 x
    // 0.707, about 0.389, both sideways and down.
    const double half = 0.55 * std::sqrt(0.5);
    // At full weight the right hand hangs 0.55 below its shoulder: 1.5 - 0.55 = 0.95. Without two
    // hands the left arm keeps its bind pose. At half weight the hand is about (-0.589, 1.111), on
    // the arc; a blend of positions would give (-0.475, 1.225) and a shortened arm.
    const row rows[] = {
        {0.0f, true, {-0.75, 1.5, 0.0}, {0.75, 1.5, 0.0}},
        {1.0f, false, {-0.2, 0.95, 0.0}, {0.75, 1.5, 0.0}},
        {1.0f, true, {-0.2, 0.95, 0.0}, {0.2, 0.95, 0.0}},
        {0.5f, true, {-0.2 - half, 1.5 - half, 0.0}, {0.2 + half, 1.5 - half, 0.0}},
    };
    for (const row& w : rows)
    {
        SCOPED_TRACE(std::to_string(w.weight) + (w.two_handed ? " two-handed" : ""));
        c.item_hold_blend.value = w.weight;
        c.two_handed = w.two_handed ? 1 : 0;
        collect(world_view);
        expect_near(position_of(c.attach_matrices[0]), w.right_hand);
        // The left hand is read by its place in the skeleton, 11.
        expect_near(position_of(c.bone_matrices[11]), w.left_hand);
    }
}
