// The character's nineteen part meshes with their colour keys, its named bones, its sound names and
// the two body effects of the drawing side.

#include "effects_audio/effects/c_particle_emitter.h"
#include "effects_audio/effects/c_particle_manager.h"
#include "engine/core/data_file.h"
#include "engine/core/random.h"
#include "engine/core/vx_log_output.h"
#include "engine/serialise/formats/c_character_visual_data.h"
#include "engine/serialise/formats/c_inventory_slot.h"
#include "world/characters/character_mesh_paths.h"
#include "world/characters/character_sound_names.h"
#include "world/characters/object/c_scene_object_character.h"
#include "world/characters/object/character_mesh_library.h"
#include "world/objects/world_fire_node.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// In each key-and-colour pair the key is the colour a mesh is authored with and the look supplies
// what replaces it. A key must therefore match the mesh data exactly, alpha included.
constexpr vx_color key_white{255, 255, 255, 255};
constexpr vx_color key_skin{0, 0, 255, 255};
constexpr vx_color key_legs_upper{255, 255, 0, 255};
constexpr vx_color key_legs_lower{0, 255, 0, 255};
// This has the same value as key_white, so one part cannot map both apart: on the body white means
// the belt, while on worn parts and garments it means the part's own colour.
constexpr vx_color key_belt{255, 255, 255, 255};
constexpr vx_color key_chest{255, 0, 0, 255};
constexpr vx_color key_shoulders{0, 255, 255, 255};
constexpr vx_color key_arms{255, 0, 255, 255};
constexpr vx_color key_feet{72, 0, 255, 255};
// This is a replacement colour and not a key: load_equipment_headgear maps key_white to it,
// whatever the character's look says.
constexpr vx_color gas_mask_colour{51, 43, 39, 255};

// The position in this table is also the part slot: entry i is loaded into part_meshes[i].
// Reordering the entries, or adding one, moves hats into other slots. The male and female tables
// need the same length, because one reference is bound to either of them.
constexpr std::array<std::int32_t, 7> headgear_hats_male{12, 11, 58, 56, 57, 55, 62};
constexpr std::array<std::int32_t, 7> headgear_hats_female{25, 24, 75, 73, 74, 72, 79};
constexpr std::int32_t gas_mask_male = 1;
constexpr std::int32_t gas_mask_female = 3;

// The order is that of named_bones, which load_body_mesh fills index by index. The name right_hand
// stands at both 1 and 7, so two references resolve to the same bone.
constexpr std::array<const char*, c_scene_object_character::named_bone_count> named_bone_names{
    "root",           "right_hand",  "head",       "chest",         "stomach",
    "right_shoulder", "right_elbow", "right_hand", "right_fingers", "right_fingers_2",
    "left_shoulder",  "left_elbow",  "left_hand",  "left_fingers"};

// Bodies of more than this many bones get no pose.
constexpr std::uint32_t body_bone_limit = 32;
constexpr std::uint32_t body_particle_definition = 16;
constexpr std::uint32_t body_particle_count = 64;
// This many are emitted by each call of update_body_fire that finds the character burning and
// ticked, so the amount of fire follows the tick rate.
constexpr std::uint32_t fire_particle_count = 4;
constexpr float body_fire_size = 0.5f;

// Callers can read a look without testing for null, since a missing one becomes a
// default-constructed look. That object is shared by all characters and lives until the program
// ends, so the returned reference stays valid but must stay read-only.
const c_character_visual_data& look_of(const c_character_visual_data* data)
{
    static const c_character_visual_data none;
    return data != nullptr ? *data : none;
}

// The six body keys of garments (no skin, no belt).
void set_garment_body_keys(c_character_part_mesh& part, const c_character_visual_data& look)
{
    // Skin is left to the callers, which map it themselves. Belt is left out because its key
    // equals key_white, and on a garment that key already carries the garment's own colour.
    part.set_colour_mapping(key_legs_upper, look.color_legs_upper);
    part.set_colour_mapping(key_legs_lower, look.color_legs_lower);
    part.set_colour_mapping(key_chest, look.color_chest);
    part.set_colour_mapping(key_shoulders, look.color_shoulders);
    part.set_colour_mapping(key_arms, look.color_arms);
    part.set_colour_mapping(key_feet, look.color_feet);
}

// With no slot the white key maps to white, so the keyed areas simply stay white.
vx_color item_colour(const c_inventory_slot* slot)
{
    return slot != nullptr ? slot->color : key_white;
}

// A random point on a random segment, in world space.
vx_vec3d random_segment_point(const vx_ring_array<std::pair<vx_vec3, vx_vec3>>& segments,
                              const vx_mat4d& world)
{
    // The list must not be empty, or the remainder would divide by zero; both callers check its
    // size first. Each segment is equally likely whatever its length, so short bones receive
    // points more densely than long ones.
    const std::pair<vx_vec3, vx_vec3>& segment = segments.at(random_next() % segments.size());
    // The mask keeps 0 to 32767, so f runs from 0 to 1 with both ends included: 0 gives the first
    // end of the segment, 32767 the second and 16384 very nearly the middle.
    const float f = static_cast<float>(random_next() & 0x7FFF) / 32767.0f;
    const vx_vec3 local = segment.first + (segment.second - segment.first) * f;
    // The interpolation runs in model space in floats; the point is widened to doubles before the
    // world transform, so a position far from the world's origin loses no precision here.
    return world.transform_point(vx_vec3d(local.x, local.y, local.z));
}

// A worn part whose white key takes one colour.
void load_white_keyed_part(c_scene_object_character& character, c_resource_manager_deferred* resources,
                           character_mesh_library& library, std::uint32_t index, const vx_color& colour,
                           const vx_string& path)
{
    // The colour is mapped even when the path turns out empty, in which case load_part_mesh only
    // takes the old mesh off.
    c_character_part_mesh& part = character.part_meshes[index];
    part.set_colour_mapping(key_white, colour);
    character.load_part_mesh(resources, library, part, path);
}

} // namespace

// Tries a file until it fails once. A name that failed is remembered in m_missing and refused from
// then on without touching the disk, so a file that appears later is not picked up by the same
// object. The return value is true only when the part now holds the mesh.
bool character_mesh_files::load(c_character_part_mesh& part, c_resource_manager_deferred* resources,
                                const vx_string& name)
{
    const std::string_view text = name.view();
    if (std::find(m_missing.begin(), m_missing.end(), text) != m_missing.end())
        return false;
    std::string reason;
    if (!part.instance.load(m_file_lock, resources, name, reason))
    {
        // The name is remembered before the cause is known, so absent files and refused ones are
        // both tried only once and the message below cannot repeat for each character.
        m_missing.emplace_back(text);
        // A file the game data lacks was counted in the start's one line (report_character_meshes);
        // one that is there but refused is named here, once.
        vx_string full("data/");
        full.append(name);
        // The check needs the path with its data/ prefix, while the load above takes the name
        // without it.
        if (data_file_missing(m_file_lock, data_location_rom, full))
            return false;
        const std::string line =
            "character mesh \"" + std::string(name.view()) + "\" not loaded: " + reason + "\n";
        if (m_log != nullptr)
            m_log->write(line.c_str());
        else
            console_log_output().write(line.c_str());
        return false;
    }
    // Reached only after a successful load, so a part never carries the name of a file that
    // failed.
    part.mark_loaded(name);
    return true;
}

// The common path of all worn parts. An empty name is a valid request and means that the slot is
// to hold nothing.
void c_scene_object_character::load_part_mesh(c_resource_manager_deferred* resources,
                                              character_mesh_library& library, c_character_part_mesh& part,
                                              const vx_string& name)
{
    // The release comes before the name is looked at: that is how a removed hat or mask
    // disappears, and why a failed load leaves the slot without its former mesh.
    part.release(resources);
    if (!name.is_empty())
        library.load(part, resources, name);
}

// Loads the one part that rebuild_visuals leaves alone. The body takes all eight keys, the
// garments' six plus skin and belt, and its bones also decide whether the character can be posed
// and where the named bones point.
void c_scene_object_character::load_body_mesh(c_resource_manager_deferred* resources,
                                              character_mesh_library& library)
{
    const c_character_visual_data& look = look_of(visual_data);
    c_character_part_mesh& body = part_meshes[part_body];
    body.release(resources);
    body.set_colour_mapping(key_skin, look.color_skin);
    body.set_colour_mapping(key_legs_upper, look.color_legs_upper);
    body.set_colour_mapping(key_legs_lower, look.color_legs_lower);
    body.set_colour_mapping(key_belt, look.color_belt);
    body.set_colour_mapping(key_chest, look.color_chest);
    body.set_colour_mapping(key_shoulders, look.color_shoulders);
    body.set_colour_mapping(key_arms, look.color_arms);
    body.set_colour_mapping(key_feet, look.color_feet);
    const vx_string name(look.is_male ? "meshes/survivor_male.anim" : "meshes/survivor_female.anim");
    library.load(body, resources, name);
    // One line per body file; only the two body names reach here. Update thread only.
    static std::vector<std::string> warned_bodies;
    // A body of exactly 32 bones is still within the limit; one of 33 gets the line. The list of
    // names keeps a crowd sharing one body file from repeating it.
    if (body.bone_count() > body_bone_limit &&
        std::find(warned_bodies.begin(), warned_bodies.end(), name.view()) == warned_bodies.end())
    {
        warned_bodies.emplace_back(name.view());
        const std::string line = "character body \"" + std::string(name.view()) + "\" has " +
                                 std::to_string(body.bone_count()) + " bones; it is not posed\n";
        console_log_output().write(line.c_str());
    }
    // References are taken once; every later build of the instance resolves them again by name.
    if (named_bones[0] == nullptr)
    {
        // Slot 0 stands for the whole set: once it is filled, later body loads skip this loop, so
        // the references are not added again.
        for (std::uint32_t i = 0; i < named_bone_count; ++i)
            named_bones[i] = body.add_bone_reference(named_bone_names[i]);
    }
    // Cleared on every body load, whether or not the file was read, since a binding made for the
    // former body need not fit the new one.
    skeleton_bound = 0;
}

// Reloads every part except the body: eight pieces of equipment headgear, seven parts of the head,
// the jacket, the outfit and the parachute. The slot may be null; only the last two use it, for
// their colour.
void c_scene_object_character::rebuild_visuals(c_resource_manager_deferred* resources,
                                               character_mesh_library& library,
                                               const c_inventory_slot* outfit_slot)
{
    load_equipment_headgear(resources, library);
    load_hat_mesh(resources, library);
    load_glasses_mesh(resources, library);
    load_mask_mesh(resources, library);
    load_hair_mesh(resources, library);
    load_eyebrows_mesh(resources, library);
    load_moustache_mesh(resources, library);
    load_beard_mesh(resources, library);
    load_jacket_mesh(resources, library);
    load_outfit_mesh(resources, library, outfit_slot);
    load_parachute_mesh(resources, library, outfit_slot);
}

// These eight parts do not depend on what the look wears, only on its sex, so they stay loaded
// beside the hat and mask that the look chooses.
void c_scene_object_character::load_equipment_headgear(c_resource_manager_deferred* resources,
                                                       character_mesh_library& library)
{
    const bool male = look_of(visual_data).is_male;
    const auto& hats = male ? headgear_hats_male : headgear_hats_female;
    for (std::uint32_t i = 0; i < hats.size(); ++i)
        load_part_mesh(resources, library, part_meshes[i], character_hat_mesh_path(hats[i]));
    load_white_keyed_part(*this, resources, library, part_gas_mask, gas_mask_colour,
                          character_mask_mesh_path(male ? gas_mask_male : gas_mask_female));
}

void c_scene_object_character::load_hat_mesh(c_resource_manager_deferred* resources,
                                             character_mesh_library& library)
{
    const c_character_visual_data& look = look_of(visual_data);
    // A hat number of zero is turned into an empty path here, which leaves the slot bare. The
    // other loaders pass their number on unchanged and leave that choice to the path function.
    load_white_keyed_part(*this, resources, library, part_hat, look.color_mesh_hat,
                          look.hat_mesh != 0 ? character_hat_mesh_path(look.hat_mesh) : vx_string());
}

void c_scene_object_character::load_glasses_mesh(c_resource_manager_deferred* resources,
                                                 character_mesh_library& library)
{
    const c_character_visual_data& look = look_of(visual_data);
    load_white_keyed_part(*this, resources, library, part_glasses, look.color_glasses,
                          character_glasses_mesh_path(look.glasses_mesh));
}

void c_scene_object_character::load_mask_mesh(c_resource_manager_deferred* resources,
                                              character_mesh_library& library)
{
    const c_character_visual_data& look = look_of(visual_data);
    load_white_keyed_part(*this, resources, library, part_mask, look.color_mesh_mask,
                          character_mask_mesh_path(look.mask_mesh));
}

void c_scene_object_character::load_hair_mesh(c_resource_manager_deferred* resources,
                                              character_mesh_library& library)
{
    const c_character_visual_data& look = look_of(visual_data);
    load_white_keyed_part(*this, resources, library, part_hair, look.color_mesh_hair,
                          character_hair_mesh_path(look.hair_mesh));
}

void c_scene_object_character::load_eyebrows_mesh(c_resource_manager_deferred* resources,
                                                  character_mesh_library& library)
{
    const c_character_visual_data& look = look_of(visual_data);
    // Eyebrows, moustache and beard take the hair's colour, so a change of hair colour needs all
    // four parts loaded again, not the hair alone.
    load_white_keyed_part(*this, resources, library, part_eyebrows, look.color_mesh_hair,
                          character_eyebrows_mesh_path(look.upper_mesh));
}

void c_scene_object_character::load_moustache_mesh(c_resource_manager_deferred* resources,
                                                   character_mesh_library& library)
{
    const c_character_visual_data& look = look_of(visual_data);
    load_white_keyed_part(*this, resources, library, part_moustache, look.color_mesh_hair,
                          character_moustache_mesh_path(look.mid_mesh));
}

void c_scene_object_character::load_beard_mesh(c_resource_manager_deferred* resources,
                                               character_mesh_library& library)
{
    const c_character_visual_data& look = look_of(visual_data);
    load_white_keyed_part(*this, resources, library, part_beard, look.color_mesh_hair,
                          character_beard_mesh_path(look.lower_mesh));
}

void c_scene_object_character::load_jacket_mesh(c_resource_manager_deferred* resources,
                                                character_mesh_library& library)
{
    const c_character_visual_data& look = look_of(visual_data);
    c_character_part_mesh& part = part_meshes[part_jacket];
    // White carries the jacket's own colour here, while the other keys repeat the body's colours
    // for the areas of the mesh that show the clothes or skin beneath.
    part.set_colour_mapping(key_white, look.color_mesh_clothing);
    part.set_colour_mapping(key_skin, look.color_skin);
    set_garment_body_keys(part, look);
    load_part_mesh(resources, library, part, character_clothing_mesh_path(look.clothing_mesh));
}

void c_scene_object_character::load_outfit_mesh(c_resource_manager_deferred* resources,
                                                character_mesh_library& library,
                                                const c_inventory_slot* outfit_slot)
{
    const c_character_visual_data& look = look_of(visual_data);
    const std::int32_t value = look.special_outfit_mesh;
    c_character_part_mesh& part = part_meshes[part_outfit];
    part.set_colour_mapping(key_skin, look.color_skin);
    // Every outfit that takes body colours also takes the item's colour, but not the reverse. For
    // example, 3 and 7 take the item's colour only, 12 takes both, and 19 takes neither and maps
    // nothing but skin.
    const bool takes_item_colour = value == 3 || (value >= 6 && value <= 18) || value == 20 || value == 21;
    const bool takes_body_colours = (value >= 11 && value <= 18) || value == 20 || value == 21;
    if (takes_item_colour)
        part.set_colour_mapping(key_white, item_colour(outfit_slot));
    if (takes_body_colours)
        set_garment_body_keys(part, look);
    load_part_mesh(resources, library, part, character_special_outfit_mesh_path(value));
    // The request for a new outfit counts as served even if the file failed to load, so it is not
    // repeated every frame. The test is needed because look_of may have supplied the shared
    // default, which is not the character's to change.
    if (visual_data != nullptr)
        visual_data->outfit_changed = false;
}

void c_scene_object_character::load_parachute_mesh(c_resource_manager_deferred* resources,
                                                   character_mesh_library& library,
                                                   const c_inventory_slot* outfit_slot)
{
    c_character_part_mesh& part = part_meshes[part_parachute];
    // The canopy uses the same slot colour as the outfit, so both must be reloaded when that
    // item's colour changes.
    part.set_colour_mapping(key_white, item_colour(outfit_slot));
    const vx_string name(look_of(visual_data).is_male ? "meshes/survivor_male_parachute_canopy.anim"
                                                      : "meshes/survivor_female_parachute_canopy.anim");
    load_part_mesh(resources, library, part, name);
}

void c_scene_object_character::copy_sound_names(void* audio_context, const character_sound_names& definitions)
{
    // A character without a peer copies nothing and keeps the names and audio contexts it already
    // had.
    if (char_network_peer_id == no_peer)
        return;
    // The character's own array sizes set the bounds, so the definitions must hold at least as
    // many footsteps, jumps and landings.
    for (std::size_t i = 0; i < footstep_sounds.size(); ++i)
        footstep_sounds[i] = definitions.footsteps[i];
    footstep_audio_context = audio_context;
    for (std::size_t i = 0; i < jump_sounds.size(); ++i)
        jump_sounds[i] = definitions.jumps[i];
    for (std::size_t i = 0; i < land_sounds.size(); ++i)
        land_sounds[i] = definitions.landings[i];
    jump_audio_context = audio_context;
    loop_sound.trigger_name = definitions.parachute_deploy;
    loop_sound.loop_name = definitions.parachute_loop;
    loop_sound.audio_binding = audio_context;
}

// Emits a burst of 64 particles along the bones. It reads ticked but does not clear it;
// update_body_fire does that, so within one tick this must run first or it finds nothing to do.
void c_scene_object_character::emit_body_particles(c_particle_manager& particles, bool flag)
{
    if (ticked == 0 || !flag)
        return;
    // An emitter that still has particles is used again; one that has run empty is replaced by a
    // new one.
    if (body_particles.get() == nullptr || body_particles->particles.size() == 0)
        particles.create_emitter(body_particles, body_particle_definition);
    vx_ring_array<std::pair<vx_vec3, vx_vec3>> segments;
    collect_bone_segments(0, segments);
    const vx_mat4d world = get_world_transform(true, true);
    // Creating the emitter may have left the handle null, and a body without linked bones gives no
    // segments, which random_segment_point cannot take.
    if (segments.size() == 0 || body_particles.get() == nullptr)
        return;
    for (std::uint32_t i = 0; i < body_particle_count; ++i)
    {
        const vx_vec3d point = random_segment_point(segments, world);
        body_particles->emit_single(point, vx_vec3(), vx_vec3(), 1.0f, vx_vec3(0.0f, 1.0f, 0.0f),
                                    vx_vec3(1.0f, 0.0f, 0.0f), vx_vec3(0.0f, 0.0f, 1.0f), 1.0f);
    }
}

// Keeps one fire node for as long as the character burns. Burning creates or renews the node and
// feeds it from the bones; otherwise its intensity is set to zero and the handle dropped. Work is
// done at most once per tick, because ticked is cleared at the end.
void c_scene_object_character::update_body_fire(fire_services& fire)
{
    if (ticked == 0)
        return;
    if (on_fire != 0)
    {
        // Written as a negated comparison so that an intensity that is not a number also counts as
        // burnt out and brings a new node.
        if (fire_node.get() == nullptr || !(fire_node->intensity > 0.0f))
            fire_node = fire.add_fire(body_fire_size);
        if (fire_node.get() != nullptr)
        {
            fire_node->spreads = false;
            vx_ring_array<std::pair<vx_vec3, vx_vec3>> segments;
            collect_bone_segments(0, segments);
            const vx_mat4d world = get_world_transform(true, true);
            if (segments.size() > 0)
            {
                for (std::uint32_t i = 0; i < fire_particle_count; ++i)
                    fire.emit(*fire_node, random_segment_point(segments, world));
            }
            // The node sits at the character's own position, whereas the particles were spread
            // over its bones.
            fire_node->position = transform.translation();
            // The particles come from the calls above, so the node's own emission is switched off
            // on every tick.
            fire_node->emits_particles = false;
        }
    }
    else if (fire_node.get() != nullptr)
    {
        // The node is shared, so zeroing it first tells any other holder that the fire is out
        // before this character lets go below.
        fire_node->intensity = 0.0f;
    }
    // This also drops a node that was just added but has no intensity, so a handle kept past this
    // point always belongs to a burning fire.
    if (fire_node.get() != nullptr && !(fire_node->intensity > 0.0f))
        fire_node = vx_shared_ptr<world_fire_node>();
    // Cleared on both branches, burning or not; the early return at the top then holds until
    // something sets it again.
    ticked = 0;
}

// Walks down from the given bone and adds one segment for each parent and child pair, using the
// current bone_matrices. With parents -1, 0, 1, 0 and start bone 0 the segments are 0 to 1, 1 to 2
// and 0 to 3. A bone without children adds nothing.
void c_scene_object_character::collect_bone_segments(
    std::int32_t bone, vx_ring_array<std::pair<vx_vec3, vx_vec3>>& segments) const
{
    const c_character_part_mesh& body = part_meshes[part_body];
    // Taking the smaller count keeps every index below within both the mesh's bones and the matrix
    // array.
    const std::uint32_t count = std::min<std::uint32_t>(body.bone_count(), bone_matrix_count);
    if (bone < 0 || static_cast<std::uint32_t>(bone) >= count)
        return;
    const auto& bones = body.instance.bones();
    // An explicit stack in visiting order; each bone is entered once, whatever the parent links.
    std::array<bool, bone_matrix_count> visited{};
    // Each entry holds a bone and the next child index to examine. A bone is pushed at most once,
    // so the depth cannot exceed the array's size.
    std::array<std::pair<std::uint32_t, std::uint32_t>, bone_matrix_count> stack{};
    std::uint32_t depth = 0;
    visited[static_cast<std::uint32_t>(bone)] = true;
    stack[depth++] = {static_cast<std::uint32_t>(bone), 0};
    while (depth > 0)
    {
        // These names refer to the stack entry itself, so storing next_child below is what lets
        // the search resume there once the child's branch is done.
        auto& [parent, next_child] = stack[depth - 1];
        bool descended = false;
        for (std::uint32_t child = next_child; child < count; ++child)
        {
            // The visited test also stops a loop in the parent links, which would otherwise keep
            // the walk going for ever.
            if (visited[child] || bones.at(child).parent != static_cast<std::int32_t>(parent))
                continue;
            visited[child] = true;
            next_child = child + 1;
            segments.push_back({bone_matrices[parent].translation(), bone_matrices[child].translation()});
            stack[depth++] = {child, 0};
            descended = true;
            break;
        }
        if (!descended)
            --depth;
    }
}
