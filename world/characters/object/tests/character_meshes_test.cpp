/*
 * Checks what a character loads for its looks and what it then does with the loaded body. A
 * recording mesh library takes the place of the real loader and keeps the part, name and colour
 * keys of each load, so the tests compare lists instead of pictures. Colours reach a mesh as pairs
 * of a key colour and its replacement, taken from the visual data or the outfit slot. Later tests
 * load the body first, because the named bones, the segments, the particles and the fire work from
 * its skeleton. Particles and fire also wait for the ticked flag.
 */
#include "effects_audio/effects/c_particle_manager.h"
#include "engine/serialise/formats/c_character_visual_data.h"
#include "engine/serialise/formats/c_inventory_slot.h"
#include "world/characters/character_sound_names.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/characters/object/tests/recording_mesh_library.h"
#include "world/objects/world_fire_node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace
{

// The key colours that stand for regions of a mesh. White has no fixed region: the body maps it to
// the belt, hair to the hair colour, and an outfit or the parachute to the slot's colour.
constexpr vx_color white{255, 255, 255, 255};
constexpr vx_color skin_key{0, 0, 255, 255};
constexpr vx_color legs_upper_key{255, 255, 0, 255};
constexpr vx_color legs_lower_key{0, 255, 0, 255};
constexpr vx_color chest_key{255, 0, 0, 255};
constexpr vx_color shoulders_key{0, 255, 255, 255};
constexpr vx_color arms_key{255, 0, 255, 255};
constexpr vx_color feet_key{72, 0, 255, 255};

class CharacterMeshes : public ::testing::Test
{
protected:
    // Each colour of the look is different, as is the slot's, so a key given the wrong field's
    // colour cannot pass by chance.
    CharacterMeshes() : character(nullptr, vx_vec3d(), 1)
    {
        look.color_skin = {10, 11, 12, 255};
        look.color_legs_upper = {20, 21, 22, 255};
        look.color_legs_lower = {30, 31, 32, 255};
        look.color_belt = {40, 41, 42, 255};
        look.color_chest = {50, 51, 52, 255};
        look.color_shoulders = {60, 61, 62, 255};
        look.color_arms = {70, 71, 72, 255};
        look.color_feet = {80, 81, 82, 255};
        look.color_mesh_hair = {90, 91, 92, 255};
        character.visual_data = &look;
        // The library needs to know which character it is loading for; a test that makes its own
        // character has to set this again.
        library.character = &character;
        outfit_slot.color = {5, 6, 7, 255};
    }

    // An empty result means the key was never mapped, which differs from a key mapped to some
    // colour. The outfit rules depend on that difference.
    std::optional<vx_color> key_of(const recorded_load& load, const vx_color& key) const
    {
        for (const auto& [k, colour] : load.colour_keys)
        {
            if (k == key)
                return colour;
        }
        return std::nullopt;
    }

    c_character_visual_data look;
    c_scene_object_character character;
    recording_mesh_library library;
    c_inventory_slot outfit_slot;
};

TEST_F(CharacterMeshes, PartsTakeTheirTablesAndColours)
{
    struct mesh_case
    {
        const char* name;
        bool is_male;
        // A pointer to the member that selects the mesh, so one loop can test both the hair and
        // the hat tables.
        std::int32_t c_character_visual_data::*field;
        std::int32_t value;
        std::int32_t part;
        const char* mesh;
    };
    const mesh_case cases[] = {
        {"male hair 0 is empty", true, &c_character_visual_data::hair_mesh, 0, 9, nullptr},
        {"female hair 7", false, &c_character_visual_data::hair_mesh, 7, 9,
         "meshes/survivor_female_hair_01.anim"},
        {"hair past the table is empty", false, &c_character_visual_data::hair_mesh, 9999, 9, nullptr},
        {"negative hat is empty", true, &c_character_visual_data::hat_mesh, -3, 13, nullptr},
    };
    for (const mesh_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The look and the library are shared by the cases. Without the clear, last_of could
        // return a load from an earlier case where none is expected.
        library.loads.clear();
        look.is_male = c.is_male;
        look.*c.field = c.value;
        character.rebuild_visuals(nullptr, library, &outfit_slot);
        const recorded_load* load = library.last_of(c.part);
        if (c.mesh == nullptr)
        {
            // An index with no mesh, whether an empty entry, past the table or negative, must make
            // no request at all and leave the part unloaded.
            EXPECT_EQ(load, nullptr);
            EXPECT_FALSE(character.part_meshes[static_cast<std::size_t>(c.part)].is_loaded());
            continue;
        }
        ASSERT_NE(load, nullptr);
        EXPECT_EQ(load->name, c.mesh);
        EXPECT_EQ(key_of(*load, white), look.color_mesh_hair);
    }
}

// The body is left out of a rebuild, so part 8 may not appear, while the other parts keep a fixed
// order.
TEST_F(CharacterMeshes, RebuildLoadsInLoaderOrderWithoutTheBody)
{
    look.is_male = true;
    look.hair_mesh = 1;
    look.clothing_mesh = 1;
    character.rebuild_visuals(nullptr, library, &outfit_slot);
    std::vector<std::int32_t> order;
    for (const recorded_load& load : library.loads)
        order.push_back(load.part);
    // Reloading the body would bind the skeleton again, and a change of clothes has no need of
    // that.
    EXPECT_EQ(std::count(order.begin(), order.end(), 8), 0);
    // Headgear 0 to 6 and the gas mask first, the parachute last.
    ASSERT_GE(order.size(), 9u);
    for (std::int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(order.back(), 18);
    EXPECT_EQ(library.loads.back().name, "meshes/survivor_male_parachute_canopy.anim");
    // The canopy takes the colour of the slot passed in and not one from the visual data.
    EXPECT_EQ(key_of(library.loads.back(), white), outfit_slot.color);
}

TEST_F(CharacterMeshes, HeadgearForBothGenders)
{
    for (bool male : {true, false})
    {
        SCOPED_TRACE(male ? "male" : "female");
        library.loads.clear();
        look.is_male = male;
        character.load_equipment_headgear(nullptr, library);
        ASSERT_EQ(library.loads.size(), 8u);
        const std::string gender = male ? "male" : "female";
        EXPECT_EQ(library.loads[0].name, "meshes/survivor_" + gender + "_pilot_helmet.anim");
        EXPECT_EQ(library.loads[1].name, "meshes/survivor_" + gender + "_headset.anim");
        EXPECT_EQ(library.loads[2].name, "meshes/survivor_" + gender + "_weapons_heli_helmet.anim");
        EXPECT_EQ(library.loads[3].name, "meshes/survivor_" + gender + "_weapons_helmet_hb_052.anim");
        EXPECT_EQ(library.loads[4].name, "meshes/survivor_" + gender + "_weapons_helmet_visor.anim");
        EXPECT_EQ(library.loads[5].name, "meshes/survivor_" + gender + "_weapons_r4_2_helmet.anim");
        EXPECT_EQ(library.loads[6].name, "meshes/survivor_" + gender + "_weapons_bomb_disposal_helmet.anim");
        EXPECT_EQ(library.loads[7].name, "meshes/survivor_" + gender + "_gas_mask.anim");
        // The gas mask is the only one of the eight with a colour key, and its colour is fixed
        // whatever the character's look is.
        EXPECT_EQ(key_of(library.loads[7], white), vx_color(51, 43, 39, 255));
        for (std::size_t i = 0; i < 7; ++i)
            EXPECT_TRUE(library.loads[i].colour_keys.empty());
    }
}

// The outfit number decides which keys are set. Skin is always mapped; 3, 6 and 10 add the slot's
// colour on white; 11 and 18 add the six body colours as well; 1, 19 and 22 add nothing.
TEST_F(CharacterMeshes, OutfitColourRules)
{
    struct outfit_case
    {
        std::int32_t value;
        bool item_colour;
        bool body_colours;
    };
    const outfit_case cases[] = {
        {19, false, false}, {18, true, true}, {3, true, false},  {6, true, false},
        {10, true, false},  {11, true, true}, {1, false, false}, {22, false, false},
    };
    for (const outfit_case& c : cases)
    {
        SCOPED_TRACE(c.value);
        // A new character for each case, so that keys left by the previous outfit cannot be
        // counted. The library is pointed at it before the load.
        c_scene_object_character fresh(nullptr, vx_vec3d(), 1);
        fresh.visual_data = &look;
        library.character = &fresh;
        library.loads.clear();
        look.special_outfit_mesh = c.value;
        // Set by hand so that the load can be seen to clear it.
        look.outfit_changed = true;
        fresh.load_outfit_mesh(nullptr, library, &outfit_slot);
        EXPECT_FALSE(look.outfit_changed);
        const recorded_load* load = library.last_of(17);
        ASSERT_NE(load, nullptr);
        EXPECT_EQ(key_of(*load, skin_key), look.color_skin);
        EXPECT_EQ(key_of(*load, white).has_value(), c.item_colour);
        if (c.item_colour)
        {
            EXPECT_EQ(key_of(*load, white), outfit_slot.color);
        }
        // The total catches stray keys that the single lookups would miss: outfit 18 gives 1 + 1 +
        // 6 = 8, outfit 3 gives 2 and outfit 19 gives 1.
        EXPECT_EQ(load->colour_keys.size(), 1u + (c.item_colour ? 1u : 0u) + (c.body_colours ? 6u : 0u));
        if (c.body_colours)
        {
            EXPECT_EQ(key_of(*load, legs_upper_key), look.color_legs_upper);
            EXPECT_EQ(key_of(*load, legs_lower_key), look.color_legs_lower);
            EXPECT_EQ(key_of(*load, chest_key), look.color_chest);
            EXPECT_EQ(key_of(*load, shoulders_key), look.color_shoulders);
            EXPECT_EQ(key_of(*load, arms_key), look.color_arms);
            EXPECT_EQ(key_of(*load, feet_key), look.color_feet);
        }
    }
}

// Mapping a key again replaces its colour in place, so three calls leave two entries and white
// keeps index 0. Mapping white to itself then removes its entry, and the skin key moves down to
// index 0.
TEST(CharacterPartMesh, KeyMappedToItselfIsRemovedOthersStay)
{
    c_character_part_mesh part;
    part.set_colour_mapping(white, vx_color(1, 2, 3, 255));
    part.set_colour_mapping(skin_key, vx_color(4, 5, 6, 255));
    part.set_colour_mapping(white, vx_color(7, 8, 9, 255));
    ASSERT_EQ(part.colour_keys().size(), 2u);
    EXPECT_EQ(part.colour_keys().at(0).value, vx_color(7, 8, 9, 255));
    part.set_colour_mapping(white, white);
    ASSERT_EQ(part.colour_keys().size(), 1u);
    EXPECT_EQ(part.colour_keys().at(0).key, skin_key);
    // The keys are the instance's own: mapping a key not set to itself appends an entry that
    // changes no colour.
    part.set_colour_mapping(feet_key, feet_key);
    ASSERT_EQ(part.colour_keys().size(), 2u);
    EXPECT_EQ(part.instance.colour_map().at(1).value, feet_key);
}

TEST_F(CharacterMeshes, BodyKeysInOrderAndNamedBones)
{
    look.is_male = false;
    // Set beforehand to show that loading a body clears it, since a binding made for the old
    // skeleton no longer holds.
    character.skeleton_bound = 1;
    character.load_body_mesh(nullptr, library);
    ASSERT_EQ(library.loads.size(), 1u);
    const recorded_load& load = library.loads[0];
    EXPECT_EQ(load.part, 8);
    EXPECT_EQ(load.name, "meshes/survivor_female.anim");
    const std::vector<std::pair<vx_color, vx_color>> expected{
        {skin_key, look.color_skin},
        {legs_upper_key, look.color_legs_upper},
        {legs_lower_key, look.color_legs_lower},
        {white, look.color_belt},
        {chest_key, look.color_chest},
        {shoulders_key, look.color_shoulders},
        {arms_key, look.color_arms},
        {feet_key, look.color_feet},
    };
    // Compares whole lists, so the order and the number of the keys count as well as the colours.
    EXPECT_EQ(load.colour_keys, expected);
    EXPECT_EQ(character.skeleton_bound, 0);
    // Bones are root, chest, head, right_hand; every other name resolves to bone 0.
    const std::uint32_t expected_bones[] = {0, 3, 2, 1, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0};
    // Index 0 doubles as the fallback for a name that the skeleton lacks, so a named bone is never
    // null after a load. Among the entries that do resolve, 1 and 7 share the right hand, bone 3.
    for (std::uint32_t i = 0; i < c_scene_object_character::named_bone_count; ++i)
    {
        ASSERT_NE(character.named_bones[i], nullptr);
        EXPECT_EQ(character.named_bones[i]->bone_index, expected_bones[i]) << i;
    }
}

// Code that holds a named bone must be able to keep its pointer across reloads. The reference
// objects are therefore reused and only their bone_index changes, and the count stays at 14
// instead of growing by 14 with each load.
TEST_F(CharacterMeshes, HundredReloadsKeepFourteenReferencesFollowingTheSkeleton)
{
    character.load_body_mesh(nullptr, library);
    const character_bone_reference* head = character.named_bones[2];
    for (int i = 0; i < 100; ++i)
        character.load_body_mesh(nullptr, library);
    EXPECT_EQ(character.part_meshes[8].bone_reference_count(), 14u);
    EXPECT_EQ(character.named_bones[2], head);
    // With the shorter skeleton the head moves from bone 2 to bone 1, seen through the pointer
    // taken before the reloads. The chest is gone, so its reference falls back to 0.
    library.body_bones = {"root", "head"};
    character.load_body_mesh(nullptr, library);
    EXPECT_EQ(head->bone_index, 1u);
    EXPECT_EQ(character.named_bones[3]->bone_index, 0u);
}

// Releasing the mesh leaves the bone list in place, so references into it still have bones to
// index while the part is empty.
TEST_F(CharacterMeshes, EmptyNameReleasesThePartAndKeepsItsBones)
{
    look.is_male = true;
    character.load_body_mesh(nullptr, library);
    ASSERT_TRUE(character.part_meshes[8].is_loaded());
    character.load_part_mesh(nullptr, library, character.part_meshes[8], vx_string());
    EXPECT_FALSE(character.part_meshes[8].is_loaded());
    EXPECT_EQ(character.part_meshes[8].bone_count(), 4u);
}

TEST(CharacterSounds, CopiedOnlyWithAPeer)
{
    character_sound_names names;
    for (std::size_t i = 0; i < names.footsteps.size(); ++i)
        names.footsteps[i] = vx_string("step" + std::to_string(i));
    names.jumps[2] = vx_string("jump");
    names.landings[0] = vx_string("land");
    names.parachute_deploy = vx_string("deploy");
    names.parachute_loop = vx_string("loop");
    // Only its address is used, as a context that can be recognised afterwards.
    int context = 0;

    // This character has no peer set, so neither the names nor the audio context may be copied.
    c_scene_object_character without(nullptr, vx_vec3d(), 1);
    without.copy_sound_names(&context, names);
    EXPECT_TRUE(without.footstep_sounds[0].is_empty());
    EXPECT_TRUE(without.loop_sound.loop_name.is_empty());
    EXPECT_EQ(without.footstep_audio_context, nullptr);

    c_scene_object_character with(nullptr, vx_vec3d(), 0);
    // The peer id has to be set before the copy, since that is when it is read.
    with.char_network_peer_id = 3;
    with.copy_sound_names(&context, names);
    EXPECT_EQ(with.footstep_sounds[9], "step9");
    EXPECT_EQ(with.jump_sounds[2], "jump");
    EXPECT_EQ(with.land_sounds[0], "land");
    // The loop sound takes two names: deploy is its trigger and loop is the part that repeats.
    EXPECT_EQ(with.loop_sound.trigger_name, "deploy");
    EXPECT_EQ(with.loop_sound.loop_name, "loop");
    EXPECT_EQ(with.footstep_audio_context, &context);
    EXPECT_EQ(with.jump_audio_context, &context);
    EXPECT_EQ(with.loop_sound.audio_binding, &context);
}

// Body effects over a posed chain of bones.
class CharacterBodyEffects : public CharacterMeshes
{
protected:
    // The bones must be loaded before they are posed. They stand one unit apart along y, so a
    // segment's ends tell which bones it joins.
    CharacterBodyEffects()
    {
        character.load_body_mesh(nullptr, library);
        for (std::size_t i = 0; i < 4; ++i)
            character.bone_matrices[i].set_translation(vx_vec3(0.0f, static_cast<float>(i), 0.0f));
    }
};

// Four bones in a chain have three links: 0 to 1, 1 to 2 and 2 to 3.
TEST_F(CharacterBodyEffects, SegmentsVisitEachBoneOnce)
{
    vx_ring_array<std::pair<vx_vec3, vx_vec3>> segments;
    character.collect_bone_segments(0, segments);
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments.at(0).first, vx_vec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(segments.at(2).second, vx_vec3(0.0f, 3.0f, 0.0f));
    vx_ring_array<std::pair<vx_vec3, vx_vec3>> none;
    // Bone 4 is one past the end and -1 is before the start; both must add nothing and not read a
    // matrix.
    character.collect_bone_segments(4, none);
    character.collect_bone_segments(-1, none);
    EXPECT_EQ(none.size(), 0u);
}

// Each condition is first tried without the other. The refused call must leave ticked set, since
// the last call relies on it without setting it again.
TEST_F(CharacterBodyEffects, ParticlesNeedTheFlagAndATick)
{
    c_particle_manager particles;
    character.emit_body_particles(particles, true);
    EXPECT_EQ(character.body_particles.get(), nullptr);
    character.ticked = 1;
    character.emit_body_particles(particles, false);
    EXPECT_EQ(character.body_particles.get(), nullptr);
    character.emit_body_particles(particles, true);
    ASSERT_NE(character.body_particles.get(), nullptr);
    EXPECT_EQ(character.body_particles->definition_index(), 16u);
    EXPECT_EQ(character.body_particles->particles.size(), 64u);
}

// Stands in for the world's fire and notes each call. New nodes start at intensity 1, because a
// node at 0 counts as died down and would be replaced at the next tick.
class recording_fire final : public c_scene_object_character::fire_services
{
public:
    vx_shared_ptr<world_fire_node> add_fire(float size) override
    {
        sizes.push_back(size);
        auto node = vx_make_shared<world_fire_node>();
        node->intensity = 1.0f;
        return node;
    }
    void emit(world_fire_node&, const vx_vec3d& position) override { points.push_back(position); }

    std::vector<float> sizes;
    std::vector<vx_vec3d> points;
};

TEST_F(CharacterBodyEffects, FireStartsStopsAndRenews)
{
    recording_fire fire;
    character.on_fire = 1;
    // The character is burning but has not ticked yet, so no node may be asked for.
    character.update_body_fire(fire);
    EXPECT_TRUE(fire.sizes.empty());

    character.ticked = 1;
    character.transform.set_translation(vx_vec3d(5.0, 6.0, 7.0));
    character.update_body_fire(fire);
    ASSERT_EQ(fire.sizes.size(), 1u);
    EXPECT_FLOAT_EQ(fire.sizes[0], 0.5f);
    // Flames were emitted at four points, as many as the posed body has bones.
    EXPECT_EQ(fire.points.size(), 4u);
    ASSERT_NE(character.fire_node.get(), nullptr);
    EXPECT_EQ(character.fire_node->position, vx_vec3d(5.0, 6.0, 7.0));
    // The update uses up the tick. The later steps set it again, or their calls would do nothing.
    EXPECT_EQ(character.ticked, 0);

    // A node that died down is renewed.
    character.fire_node->intensity = 0.0f;
    character.ticked = 1;
    character.update_body_fire(fire);
    EXPECT_EQ(fire.sizes.size(), 2u);

    // Stopping puts the node out and drops it in the same call.
    vx_shared_ptr<world_fire_node> held = character.fire_node;
    character.on_fire = 0;
    character.ticked = 1;
    character.update_body_fire(fire);
    EXPECT_EQ(character.fire_node.get(), nullptr);
    EXPECT_EQ(held->intensity, 0.0f);
}

} // namespace

namespace
{

// A body may have more bones than the 32 matrices a character poses. Loading and name lookup cover
// all 40, while code that reads bone_matrices has to stop at 32.
TEST(CharacterBodyLimits, BodyPastThirtyTwoBonesStaysWithinItsMatrices)
{
    c_character_visual_data look;
    c_scene_object_character character(nullptr, vx_vec3d(), 1);
    character.visual_data = &look;
    recording_mesh_library library;
    library.character = &character;
    library.body_bones.clear();
    for (int i = 0; i < 40; ++i)
        library.body_bones.push_back("bone_" + std::to_string(i));
    // Puts the searched name on the last bone, well past the posed ones.
    library.body_bones[39] = "head";
    character.load_body_mesh(nullptr, library);
    EXPECT_EQ(character.part_meshes[8].bone_count(), 40u);
    // The reference resolves by name; segments stop at the 32 posed matrices.
    EXPECT_EQ(character.named_bones[2]->bone_index, 39u);
    vx_ring_array<std::pair<vx_vec3, vx_vec3>> segments;
    character.collect_bone_segments(0, segments);
    // The 32 posed bones form a chain with 31 links. A walk down to bone 39 would give 39 segments
    // and read past the matrices.
    EXPECT_EQ(segments.size(), 31u);
}

} // namespace
